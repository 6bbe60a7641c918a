// The interchange operations as the interface and the command line call them: import a Fountain or Final Draft
// text into a stored document, export a stored document as Fountain, Final Draft or PDF. Each reports success or
// its precise message and writes the import/export log lines; none throws.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/interchange/ExportedFile.hpp"
#include "engine/interchange/ScriptNote.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange {

// Fountain reads the whole syntax; FountainLines is the line-based reading that builds the sample script.
enum class ImportKind { Fountain, Fdx, FountainLines };

struct ImportOutcome {
  bool success = false;
  std::string content;    // the new stored document, on success
  std::string error;      // the message shown to the writer, on failure
  std::string errorName;  // "FDXValidationError" or "FDXParseError" for Final Draft failures
  std::string errorCode;  // "XML_PARSE_ERROR" or "NO_CONTENT" for Final Draft parse errors
  // The import report: what the file held that the document keeps in another form or leaves out, one line each.
  std::vector<std::string> warnings;
  std::optional<TitlePage> titlePage;  // the file's own title page, when it has one
  std::vector<ScriptNote> notes;       // the file's notes; the document's comment runs carry their marks
};

// The chosen file's name must end in ".fountain" or ".fdx" (any case): "Invalid file type. Please select a
// .fountain file." / "Invalid file type. Please select a .fdx file.".
Status checkImportFileName(ImportKind kind, std::string_view fileName);

// Reads the file's text. A Final Draft import checks the size cap and, when a file name is given, its extension
// before anything is parsed.
ImportOutcome importScript(ImportKind kind, std::string_view fileText, std::optional<std::string_view> fileName = {});

// Exports a stored document. The title names the file; a PDF prints the title page only when it has a title.
// `notes` holds the text of the script's notes by inline mark, written where their marks stand.
Result<ExportedFile> exportFountainFile(std::string_view storedDocument, std::string_view scriptTitle,
                                        const TitlePage& titlePage, const NoteContents& notes = {});
Result<ExportedFile> exportFdxFile(std::string_view storedDocument, std::string_view scriptTitle,
                                   const TitlePage& titlePage);
Result<ExportedFile> exportPdfFile(std::string_view storedDocument, std::string_view scriptTitle,
                                   const std::optional<TitlePage>& titlePage);

}  // namespace varlune::interchange
