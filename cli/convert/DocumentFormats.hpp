// The file formats `varlune-cli convert` reads and writes, looked up by file extension. Each format is one row of
// the table in DocumentFormats.cpp: a reader from the file's bytes, a writer to them, or both.
#pragma once

#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/ScriptNote.hpp"
#include "engine/interchange/TitlePage.hpp"
#include "engine/interchange/pagination/PdfPagination.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace varlune::cli {

// What travels from a reader to a writer: the script's text, and whatever else a format carries along.
struct ConvertedScript {
  document::Document document;
  std::optional<interchange::TitlePage> titlePage;  // the file's own, or from --title-page; the writers print it
  std::string title;                                // names the script inside a PDF
  std::vector<std::string> warnings;                // the import report, for standard error
  interchange::NoteContents notes;                  // the notes' texts by the marks in the document
  interchange::PrintOptions printOptions;           // how a PDF cuts its pages (--industry, --a4, --contd)
};

// Reads the page options among the arguments ("--industry", "--a4", "--contd") and leaves the others.
interchange::PrintOptions takePrintOptions(std::vector<std::string_view>& arguments);

using ScriptReader = Result<ConvertedScript> (*)(std::string_view bytes);
using ScriptWriter = Result<std::string> (*)(const ConvertedScript& script);

struct DocumentFormat {
  std::string_view extension;  // lower case, with the dot: ".json"
  std::string_view name;       // for messages: "stored document"
  ScriptReader read;           // nullptr when the format can only be written
  ScriptWriter write;          // nullptr when the format can only be read
  std::uintmax_t maxInputBytes = 0;  // larger input files are refused before they are read; 0: no limit
};

// Every format, in the order the usage text lists them.
std::span<const DocumentFormat> documentFormats();
// The format of a file name's extension (compared without regard to case), or nullptr.
const DocumentFormat* formatForPath(std::string_view path);

}  // namespace varlune::cli
