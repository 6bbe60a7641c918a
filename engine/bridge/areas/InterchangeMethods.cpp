/*
 * Serves the `interchange.*` calls: imports, exports, the save dialog and the page starts.
 * Imports, text exports and pagination finish inside their handler. The PDF export runs on the
 * background worker and the dialog answers on a thread of its own choosing, so both bring their
 * result back with loop.post before resolving. An export goes to disk through saveExport when the
 * page names a target; otherwise its bytes travel back in the answer. Most failures are ordinary
 * answers with `success` false, not bridge errors.
 */
#include "engine/bridge/areas/InterchangeMethods.hpp"

#include "engine/bridge/areas/ExportSaving.hpp"
#include "engine/bridge/SaveDialog.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/common/Encoding.hpp"

#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/TitlePage.hpp"
#include "engine/interchange/pagination/ScreenInput.hpp"

#include <optional>

namespace varlune::bridge {
namespace {

// A failed import still resolves the call. `errorName` and `code` appear only when the importer
// filled them in, so the page must treat both as optional.
Json importAnswer(const interchange::ImportOutcome& outcome) {
  if (!outcome.success) {
    Json answer{{"success", false}, {"error", outcome.error}};
    if (!outcome.errorName.empty()) answer["errorName"] = outcome.errorName;
    if (!outcome.errorCode.empty()) answer["code"] = outcome.errorCode;
    return answer;
  }
  Json answer{{"success", true}, {"content", outcome.content}, {"warnings", outcome.warnings}};
  // What the file carried beside its text: its own title page and its notes (the content marks them).
  if (outcome.titlePage) answer["titlePage"] = Json::parse(interchange::titlePageToJson(*outcome.titlePage).dump());
  // `notes` is present in each successful answer, as an empty array when the file carried none,
  // whereas `titlePage` is left out.
  Json notes = Json::array();
  for (const interchange::ScriptNote& note : outcome.notes) {
    notes.push_back(Json{{"inlineMarkId", note.inlineMarkId}, {"content", note.content}, {"color", note.color}});
  }
  answer["notes"] = std::move(notes);
  return answer;
}

// A missing or null title page is none; a malformed one is reported like any other failure.
Result<std::optional<interchange::TitlePage>> titlePageParam(const Json& params) {
  const auto found = params.find("titlePage");
  if (found == params.end() || found->is_null()) return std::optional<interchange::TitlePage>();
  // The value goes through its text form to become an nlohmann::json, the type the title page
  // reader is given.
  auto titlePage = interchange::titlePageFromJson(nlohmann::json::parse(found->dump()));
  if (!titlePage) return Result<std::optional<interchange::TitlePage>>::failure(titlePage.error());
  return std::optional<interchange::TitlePage>(std::move(titlePage).value());
}

// Returned as a plain answer, so the page sees an ordinary result with `success` false and can
// show the text.
Json failed(const std::string& error) { return Json{{"success", false}, {"error", error}}; }

// The notes' texts by inline mark id; anything but text is left out.
interchange::NoteContents notesParam(const Json& params) {
  interchange::NoteContents notes;
  const auto found = params.find("notes");
  if (found == params.end() || !found->is_object()) return notes;
  for (const auto& [mark, text] : found->items()) {
    if (text.is_string()) notes.emplace(mark, text.get<std::string>());
  }
  return notes;
}

// Unusable values become empty text and are left for saveExport to refuse: with target "path" and
// no `path`, the empty path is not absolute and the answer is an error.
std::string textParam(const Json& params, const char* name) {
  const auto found = params.find(name);
  return found == params.end() || !found->is_string() ? std::string() : found->get<std::string>();
}

// The answer for a file the engine was asked to write: where it is, or why it is not there.
Json savedAnswer(const interchange::ExportedFile& file, const Json& params) {
  // The name in the answer is taken from the saved path, not from `file.fileName`, because the two
  // differ when Downloads already holds a file of that name.
  const auto saved = saveExport(textParam(params, "target"), textParam(params, "path"), file.fileName, file.bytes);
  if (!saved) return Json{{"success", false}, {"saved", false}, {"error", saved.error()}};
  return Json{{"success", true},
              {"saved", true},
              {"fileName", saved->filename().string()},
              {"path", saved->string()},
              {"mediaType", file.mediaType}};
}

// What the save dialog offers for each export format.
struct ExportFormat {
  // Matched exactly against the `format` parameter, so "PDF" finds nothing where "pdf" does.
  std::string_view name;
  // Includes the leading dot.
  std::string_view extension;
  std::string_view typeName;
  std::string_view mediaType;
};
// A further format in the save dialog needs a row here; the export methods themselves do not read
// this table.
constexpr ExportFormat kExportFormats[] = {
    {"pdf", ".pdf", "PDF Document", "application/pdf"},
    {"fountain", ".fountain", "Fountain Screenplay", "text/plain"},
    {"fdx", ".fdx", "Final Draft Document", "application/xml"},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// name is unknown.
const ExportFormat* exportFormat(std::string_view name) {
  for (const ExportFormat& format : kExportFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

// Any text counts as a target, even an unknown one, which saveExport then reports as an error. A
// missing or null target means the page wants the bytes itself.
bool engineWrites(const Json& params) { return params.contains("target") && params["target"].is_string(); }

// The view points into `params` and must not outlive it; the imports use it up before their
// handler returns. A missing name is none, but one that is present has to be text, as get_ref
// throws on other types.
std::optional<std::string_view> fileNameParam(const Json& params) {
  const auto found = params.find("fileName");
  if (found == params.end()) return std::nullopt;
  return found->get_ref<const std::string&>();
}

}  // namespace

// The PDF and dialog handlers keep a reference to `loop`, which must outlive them and any job
// still running; `background` is copied into its handler.
void registerInterchangeMethods(MethodTable& table, Scheduler& loop, BackgroundRunner background) {
  table.addSync("interchange.importFountain", [](const Json& params) -> Result<Json> {
    return importAnswer(interchange::importScript(interchange::ImportKind::Fountain,
                                                  params["text"].get_ref<const std::string&>(), fileNameParam(params)));
  });

  table.addSync("interchange.importFdx", [](const Json& params) -> Result<Json> {
    return importAnswer(interchange::importScript(interchange::ImportKind::Fdx,
                                                  params["text"].get_ref<const std::string&>(), fileNameParam(params)));
  });

  // Wraps an exporter in the steps both text formats share: read the title page, export, then save
  // or send back. The exporter is captured by value because the handler is called long after this
  // function has returned.
  const auto textExport = [](auto exporter) {
    return [exporter](const Json& params) -> Result<Json> {
      const auto titlePage = titlePageParam(params);
      if (!titlePage) return failed(titlePage.error());
      // Without a title page the text exporters receive an empty one, while the PDF export below
      // is handed the optional itself. `params` is passed along so that an exporter can read
      // extras of its own, as Fountain does with the notes.
      const Result<interchange::ExportedFile> file =
          exporter(params["document"].get_ref<const std::string&>(), params["title"].get_ref<const std::string&>(),
                   titlePage->value_or(interchange::TitlePage{}), params);
      if (!file) return failed(file.error());
      if (engineWrites(params)) return savedAnswer(*file, params);
      return Json{{"success", true}, {"fileName", file->fileName}, {"mediaType", file->mediaType},
                  {"content", file->bytes}};
    };
  };
  table.addSync("interchange.exportFountain",
                textExport([](std::string_view document, std::string_view title, const interchange::TitlePage& page,
                              const Json& params) {
                  return interchange::exportFountainFile(document, title, page, notesParam(params));
                }));
  table.addSync("interchange.exportFdx",
                textExport([](std::string_view document, std::string_view title, const interchange::TitlePage& page,
                              const Json&) { return interchange::exportFdxFile(document, title, page); }));

  // The PDF is drawn (and, with a target, written) on the worker; without a target `saved` stays false and the
  // bytes come back for the page to offer as a download.
  table.add("interchange.exportPdf",
            [&loop, background](const Json& params, const Responder& responder) {
              // Checked before the job is queued, so a malformed title page is answered at once
              // and costs the worker nothing.
              const auto titlePage = titlePageParam(params);
              if (!titlePage) {
                responder.resolve(Json{{"success", false}, {"saved", false}, {"error", titlePage.error()}});
                return;
              }
              // The job runs after this handler has returned, so it owns copies of all it needs
              // and refers only to `loop`. Taking the two texts out here also means that a value
              // of the wrong type throws in the handler and not on the worker.
              background([&loop, responder, titlePage = *titlePage, params,
                          document = params["document"].get<std::string>(),
                          title = params["title"].get<std::string>()] {
                const Result<interchange::ExportedFile> file = interchange::exportPdfFile(document, title, titlePage);
                // Three outcomes: written to disk or failed to be, drawn and sent back, or not
                // drawn at all. PDF bytes are not valid UTF-8 text, so they go as base64 under
                // `data`, where the text exports use `content`.
                Json answer = file && engineWrites(params) ? savedAnswer(*file, params)
                              : file ? Json{{"success", true},           {"saved", false},
                                          {"fileName", file->fileName}, {"mediaType", file->mediaType},
                                          {"data", encoding::base64(file->bytes)}}
                                   : Json{{"success", false}, {"saved", false}, {"error", file.error()}};
                // Only the finished answer crosses back; the responder is resolved on the loop,
                // not on the worker.
                loop.post([responder, answer = std::move(answer)] { responder.resolve(answer); });
              });
            });

  // The window's own save dialog for an export of `format` ("pdf", "fountain" or "fdx"), suggesting the name the
  // export will have: `available` false where there is none (a page in a browser downloads instead); `path` null
  // when the writer cancelled.
  table.add("interchange.chooseSavePath",
            [&loop](const Json& params, const Responder& responder) {
              const auto format = exportFormat(params["format"].get_ref<const std::string&>());
              if (format == nullptr) {
                // An unknown format is a mistake in the call, so it is rejected as a bridge error,
                // unlike a failed export.
                responder.reject(kInvalidParams, "Unknown export format: " + params["format"].get<std::string>());
                return;
              }
              // A copy, so the dialog stays callable here even if another thread removes or
              // replaces the installed one meanwhile.
              const SaveDialog dialog = installedSaveDialog();
              if (!dialog) {
                responder.resolve(Json{{"available", false}, {"path", nullptr}});
                return;
              }
              SaveDialogRequest request{interchange::exportFileName(params["title"].get_ref<const std::string&>(),
                                                                    format->extension),
                                        std::string(format->typeName), std::string(format->mediaType)};
              // `loop` and the responder are captured for later, as the writer may leave the
              // dialog open for any length of time; the loop itself is not held up by waiting
              // here.
              dialog(request, [&loop, responder](std::optional<std::string> path) {
                loop.post([responder, path = std::move(path)] {
                  responder.resolve(Json{{"available", true}, {"path", path ? Json(*path) : Json(nullptr)}});
                });
              });
            });

  table.addSync("interchange.paginate", [](const Json& params) -> Result<Json> {
    const auto starts = interchange::screenPageStarts(params["document"].get_ref<const std::string&>());
    // Here a failure does become a bridge error, since this answer has no `success` field to carry
    // it.
    if (!starts) return Result<Json>::failure(starts.error());
    Json pageStarts = Json::array();
    for (const interchange::PageStart& start : *starts) {
      // The key is a number written as text and is sent in both forms: key "12" gives index 12.
      // std::stoul throws on a key that does not start with a number.
      pageStarts.push_back({{"key", start.key},
                            {"index", std::stoul(start.key)},
                            {"pageNumber", start.pageNumber},
                            {"isManualBreak", start.isManualBreak}});
    }
    return Json{{"pageStarts", pageStarts}};
  });
}

// Supplies the engine's scheduler as the loop and its worker thread as the runner. The worker is
// held by reference, so it has to live as long as the PDF export can be called.
void registerInterchangeMethods(MethodTable& table, app::AppServices& services) {
  WorkerThread& worker = services.background();
  registerInterchangeMethods(table, services.scheduler(),
                             [&worker](std::function<void()> job) { worker.submit(std::move(job)); });
}

}  // namespace varlune::bridge
