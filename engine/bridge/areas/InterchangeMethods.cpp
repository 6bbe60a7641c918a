#include "engine/bridge/areas/InterchangeMethods.hpp"

#include "engine/bridge/RegisterMethods.hpp"
#include "engine/common/Encoding.hpp"

#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/TitlePage.hpp"
#include "engine/interchange/pagination/ScreenInput.hpp"

#include <optional>

namespace varlune::bridge {
namespace {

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
  auto titlePage = interchange::titlePageFromJson(nlohmann::json::parse(found->dump()));
  if (!titlePage) return Result<std::optional<interchange::TitlePage>>::failure(titlePage.error());
  return std::optional<interchange::TitlePage>(std::move(titlePage).value());
}

Json failed(const std::string& error) { return Json{{"success", false}, {"error", error}}; }

std::optional<std::string_view> fileNameParam(const Json& params) {
  const auto found = params.find("fileName");
  if (found == params.end()) return std::nullopt;
  return found->get_ref<const std::string&>();
}

}  // namespace

void registerInterchangeMethods(MethodTable& table, Scheduler& loop, BackgroundRunner background) {
  table.addSync("interchange.importFountain", [](const Json& params) -> Result<Json> {
    return importAnswer(interchange::importScript(interchange::ImportKind::Fountain,
                                                  params["text"].get_ref<const std::string&>(), fileNameParam(params)));
  });

  table.addSync("interchange.importFdx", [](const Json& params) -> Result<Json> {
    return importAnswer(interchange::importScript(interchange::ImportKind::Fdx,
                                                  params["text"].get_ref<const std::string&>(), fileNameParam(params)));
  });

  const auto textExport = [](auto exporter) {
    return [exporter](const Json& params) -> Result<Json> {
      const auto titlePage = titlePageParam(params);
      if (!titlePage) return failed(titlePage.error());
      const Result<interchange::ExportedFile> file =
          exporter(params["document"].get_ref<const std::string&>(), params["title"].get_ref<const std::string&>(),
                   titlePage->value_or(interchange::TitlePage{}));
      if (!file) return failed(file.error());
      return Json{
          {"success", true}, {"fileName", file->fileName}, {"mediaType", file->mediaType}, {"content", file->bytes}};
    };
  };
  table.addSync("interchange.exportFountain",
                textExport([](std::string_view document, std::string_view title, const interchange::TitlePage& page) {
                  return interchange::exportFountainFile(document, title, page);
                }));
  table.addSync("interchange.exportFdx", textExport(interchange::exportFdxFile));

  // The PDF is drawn on the worker; `saved` stays false because the engine hands the bytes back and the
  // interface's save dialog or download writes them.
  table.add("interchange.exportPdf", [&loop, background](const Json& params, const Responder& responder) {
    const auto titlePage = titlePageParam(params);
    if (!titlePage) {
      responder.resolve(Json{{"success", false}, {"saved", false}, {"error", titlePage.error()}});
      return;
    }
    background([&loop, responder, titlePage = *titlePage, document = params["document"].get<std::string>(),
                title = params["title"].get<std::string>()] {
      const Result<interchange::ExportedFile> file = interchange::exportPdfFile(document, title, titlePage);
      Json answer = file ? Json{{"success", true},
                                {"saved", false},
                                {"fileName", file->fileName},
                                {"mediaType", file->mediaType},
                                {"data", encoding::base64(file->bytes)}}
                         : Json{{"success", false}, {"saved", false}, {"error", file.error()}};
      loop.post([responder, answer = std::move(answer)] { responder.resolve(answer); });
    });
  });

  table.addSync("interchange.paginate", [](const Json& params) -> Result<Json> {
    const auto starts = interchange::screenPageStarts(params["document"].get_ref<const std::string&>());
    if (!starts) return Result<Json>::failure(starts.error());
    Json pageStarts = Json::array();
    for (const interchange::PageStart& start : *starts) {
      pageStarts.push_back({{"key", start.key},
                            {"index", std::stoul(start.key)},
                            {"pageNumber", start.pageNumber},
                            {"isManualBreak", start.isManualBreak}});
    }
    return Json{{"pageStarts", pageStarts}};
  });
}

void registerInterchangeMethods(MethodTable& table, app::AppServices& services) {
  WorkerThread& worker = services.background();
  registerInterchangeMethods(table, services.scheduler(),
                             [&worker](std::function<void()> job) { worker.submit(std::move(job)); });
}

}  // namespace varlune::bridge
