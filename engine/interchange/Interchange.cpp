/*
 * Turns script files into stored document text and stored documents into files, leaving the
 * parsing and writing to the Fountain, FDX and PDF code. importScript picks the path by kind and
 * reports refusals and caught exceptions inside an ImportOutcome, so its callers look at the
 * outcome. The export functions hand back the exporter's Result unchanged, after passing it
 * through logged. Both directions log their success or failure under their own prefix.
 */
#include "engine/interchange/Interchange.hpp"

#include "engine/common/Log.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fdx/FdxWriter.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/LineReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"
#include "engine/common/Text.hpp"

#include <exception>
#include <variant>

namespace varlune::interchange {
namespace {

constexpr std::string_view kImportPrefix = "[ScriptImport]";
constexpr std::string_view kExportPrefix = "[ScriptExport]";

// Reading Fountain has no refusal branch, so the outcome is a success unless something throws,
// which importScript catches. The FountainLines kind fills in only the content; title page, notes
// and warnings come from the full script reader.
ImportOutcome importFountain(std::string_view fileText, ImportKind kind) {
  ImportOutcome outcome;
  if (kind == ImportKind::FountainLines) {
    outcome.content = document::writeDocument(fountain::readFountainLines(fileText));
  } else {
    fountain::FountainImport imported = fountain::readFountainScript(fileText);
    outcome.content = document::writeDocument(imported.document);
    // Has to run before the report is moved into the warnings, or there would be nothing left to
    // log.
    for (const std::string& line : imported.report) log::info(kImportPrefix, line);
    outcome.warnings = std::move(imported.report);
    outcome.titlePage = std::move(imported.titlePage);
    outcome.notes = std::move(imported.notes);
  }
  outcome.success = true;
  log::info(kImportPrefix, "Successfully imported Fountain script");
  return outcome;
}

// A failure can come from the check of name and size or from the reader; both go through the same
// lambda, so the message, name and code are filled in alike.
ImportOutcome importFdx(std::string_view fileText, std::optional<std::string_view> fileName) {
  ImportOutcome outcome;
  const auto fail = [&](const fdx::FdxError& error) {
    outcome.error = error.message;
    outcome.errorName = std::string(error.name());
    outcome.errorCode = error.code;
    log::error(kImportPrefix, "Error importing FDX script:", error.message);
    return outcome;
  };
  // Comes before readFdx, so a refused file is not parsed. When the caller gives no name, ".fdx"
  // is passed in its place and the size is still handed over.
  if (const std::optional<fdx::FdxError> refused = fdx::checkFdxFile(fileName.value_or(".fdx"), fileText.size())) {
    return fail(*refused);
  }
  auto read = fdx::readFdx(fileText);
  if (const auto* error = std::get_if<fdx::FdxError>(&read)) return fail(*error);
  // Getting the import from the variant is valid only because the error case has returned above.
  // The reference is not const, so the warnings can be moved out once they are logged.
  auto& imported = std::get<fdx::FdxImport>(read);
  outcome.content = document::writeDocument(imported.document);
  for (const std::string& warning : imported.warnings) log::warn(kImportPrefix, warning);
  outcome.warnings = std::move(imported.warnings);
  outcome.success = true;
  log::info(kImportPrefix, "Successfully imported FDX script");
  return outcome;
}

// Takes the name for the success line separately because the exports differ in it: Fountain and
// FDX give the file's name, PDF the script's title. On failure that name is not used and the
// result's error is logged instead.
Result<ExportedFile> logged(Result<ExportedFile> result, std::string_view done, std::string_view failed,
                            std::string_view successName) {
  if (result) {
    log::info(kExportPrefix, std::string(done) + " " + std::string(successName));
  } else {
    log::error(kExportPrefix, failed, result.error());
  }
  return result;
}

}  // namespace

// The ending is compared without regard to case, so "Scene.FDX" passes for Fdx. FountainLines
// accepts any name.
Status checkImportFileName(ImportKind kind, std::string_view fileName) {
  if (kind == ImportKind::Fountain && !text::endsWithIgnoringCase(fileName, ".fountain")) {
    return Status::failure("Invalid file type. Please select a .fountain file.");
  }
  if (kind == ImportKind::Fdx && !text::endsWithIgnoringCase(fileName, ".fdx")) {
    return Status::failure("Invalid file type. Please select a .fdx file.");
  }
  return ok();
}

// Fdx leaves its name check to importFdx, whose failures also carry an error name and code. For
// the Fountain kinds the name is checked here, and only when one was given; a refused name sets
// just the error text.
ImportOutcome importScript(ImportKind kind, std::string_view fileText, std::optional<std::string_view> fileName) {
  try {
    if (kind == ImportKind::Fdx) return importFdx(fileText, fileName);
    if (fileName) {
      const Status named = checkImportFileName(kind, *fileName);
      if (!named) {
        ImportOutcome outcome;
        outcome.error = named.error();
        log::error(kImportPrefix, "Error importing Fountain script:", outcome.error);
        return outcome;
      }
    }
    return importFountain(fileText, kind);
  } catch (const std::exception& error) {
    ImportOutcome outcome;
    // The caller gets a general message, while the exception's own text goes only to the log.
    outcome.error = kind == ImportKind::Fdx ? "Failed to parse FDX file" : "Failed to read file";
    log::error(kImportPrefix, kind == ImportKind::Fdx ? "Error importing FDX script:" : "Error importing Fountain script:",
               error.what());
    return outcome;
  }
}

Result<ExportedFile> exportFountainFile(std::string_view storedDocument, std::string_view scriptTitle,
                                        const TitlePage& titlePage, const NoteContents& notes) {
  Result<ExportedFile> file = fountain::exportFountain(storedDocument, scriptTitle, titlePage, notes);
  // Copied before the call below, which moves the file away: a view into the file's own name would
  // not survive the move, and the order in which call arguments are evaluated is not fixed.
  const std::string name = file ? file->fileName : std::string();
  return logged(std::move(file), "Successfully exported Fountain file:", "Error exporting Fountain file:", name);
}

Result<ExportedFile> exportFdxFile(std::string_view storedDocument, std::string_view scriptTitle,
                                   const TitlePage& titlePage) {
  Result<ExportedFile> file = fdx::exportFdx(storedDocument, scriptTitle, titlePage);
  // Stays empty when the export failed, which does no harm because logged then reports the error
  // and not the name.
  const std::string name = file ? file->fileName : std::string();
  return logged(std::move(file), "Successfully exported FDX file:", "Error exporting FDX file:", name);
}

Result<ExportedFile> exportPdfFile(std::string_view storedDocument, std::string_view scriptTitle,
                                   const std::optional<TitlePage>& titlePage) {
  // The title outlives the call and does not belong to the result, so no copy is needed here. A
  // script called "Hall" is logged as "Successfully exported PDF file: Hall", with no extension
  // added.
  return logged(pdf::exportPdf(storedDocument, scriptTitle, titlePage), "Successfully exported PDF file:",
                "Error exporting PDF file:", scriptTitle);
}

}  // namespace varlune::interchange
