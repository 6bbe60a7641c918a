/*
 * Connects file extensions to functions that turn bytes into a ConvertedScript and a
 * ConvertedScript back into bytes. A caller picks a row with formatForPath, runs its reader,
 * adjusts the script and passes it to the writer of another row, so neither side knows the other's
 * format. A reader leaves empty whatever its format does not supply, and a writer takes only the
 * members it can use. Either function of a row may be null, so callers test it first.
 */
#include "cli/convert/DocumentFormats.hpp"
#include "engine/common/Text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <variant>

#include "engine/config/Configuration.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fdx/FdxWriter.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"

namespace varlune::cli {

namespace {

Result<ConvertedScript> readStoredDocument(std::string_view bytes) {
  auto document = document::readDocument(bytes);
  if (!document) return Result<ConvertedScript>::failure(document.error());
  return ConvertedScript{std::move(document).value(), std::nullopt, {}, {}, {}};
}

// Only the document goes out: a title page, notes or warnings held by the script do not reach the
// JSON.
Result<std::string> writeStoredDocument(const ConvertedScript& script) {
  return document::writeDocument(script.document);
}

Result<ConvertedScript> readFountain(std::string_view bytes) {
  interchange::fountain::FountainImport imported = interchange::fountain::readFountainScript(bytes);
  // The initializers follow the member order of ConvertedScript; the empty third one is the title,
  // which the caller sets after reading.
  ConvertedScript script{std::move(imported.document), std::move(imported.titlePage), {}, std::move(imported.report), {}};
  for (interchange::ScriptNote& note : imported.notes) {
    script.notes.emplace(std::move(note.inlineMarkId), std::move(note.content));
  }
  return script;
}

Result<std::string> writeFountain(const ConvertedScript& script) {
  return interchange::fountain::writeFountain(script.document, script.titlePage.value_or(interchange::TitlePage{}),
                                              script.notes);
}

Result<ConvertedScript> readFdx(std::string_view bytes) {
  auto read = interchange::fdx::readFdx(bytes);
  // The result holds either an error or an import, so the std::get below cannot throw once this
  // branch has returned.
  if (const auto* error = std::get_if<interchange::fdx::FdxError>(&read)) {
    return Result<ConvertedScript>::failure(error->message);
  }
  auto& imported = std::get<interchange::fdx::FdxImport>(read);
  return ConvertedScript{std::move(imported.document), std::nullopt, {}, std::move(imported.warnings), {}};
}

Result<std::string> writeFdx(const ConvertedScript& script) {
  return interchange::fdx::writeFdx(script.document, script.titlePage.value_or(interchange::TitlePage{}));
}

Result<std::string> writePdf(const ConvertedScript& script) {
  return interchange::pdf::writePdf(script.document, script.titlePage, script.title, script.printOptions);
}

}  // namespace

std::span<const DocumentFormat> documentFormats() {
  // Being static, the table outlives every call, which keeps the returned span and the pointers
  // from formatForPath valid.
  static const std::array table{
      DocumentFormat{".json", "stored document", readStoredDocument, writeStoredDocument},
      DocumentFormat{".fountain", "Fountain", readFountain, writeFountain},
      DocumentFormat{".fdx", "Final Draft", readFdx, writeFdx,
                     static_cast<std::uintmax_t>(config::FDX_MAX_FILE_SIZE)},
      DocumentFormat{".pdf", "PDF", nullptr, writePdf},
  };
  return table;
}

interchange::PrintOptions takePrintOptions(std::vector<std::string_view>& arguments) {
  interchange::PrintOptions options;
  // Flags are recognised at any position and removed: {"a.fdx", "--a4", "b.pdf"} becomes {"a.fdx",
  // "b.pdf"} with the paper set to A4.
  std::erase_if(arguments, [&](std::string_view argument) {
    if (argument == "--industry") options.industry = true;
    else if (argument == "--a4") options.paper = interchange::Paper::A4;
    else if (argument == "--contd") options.continuedAfterAction = true;
    else return false;
    return true;
  });
  return options;
}

const DocumentFormat* formatForPath(std::string_view path) {
  // Only the last extension counts: "Draft.v2.FDX" gives ".fdx", while a name without one gives an
  // empty string that matches no row.
  const std::string extension = text::asciiLower(std::filesystem::path(path).extension().string());
  for (const auto& format : documentFormats()) {
    if (format.extension == extension) return &format;
  }
  return nullptr;
}

}  // namespace varlune::cli
