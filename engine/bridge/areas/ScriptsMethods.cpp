// `scripts.*`: script records and their trash, activation (`scripts.load`) and the save road (`saveContent`,
// `saveCursor`, `saveTitlePage`). A save without an id throws, which the table answers as "internal" with the
// message ("Script ID is required", ...).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/app/EditorSaves.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerScriptsMethods(MethodTable& table, app::AppServices& services) {
  table.addSync(
      "scripts.save", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
        // A text stored here would lack its derived records: text goes through scripts.saveContent.
        if (p["fields"].contains("content")) {
          // The test is for the presence of the field, not its value: fields of {"id": "s1",
          // "content": ""} are refused too, before anything is saved.
          return Result<Json>::failure("scripts.save does not store a script's text; use scripts.saveContent");
        }
        auto result = s.scripts.saveScript(p["fields"]);
        if (!result) return Result<Json>::failure(result.error());
        // The record is moved out, so result must not be read after this line.
        Json record = std::move(result).value();
        record.erase("content");  // the caller has it; sending it back would only cost
        return record;
      }));
  table.addSync("scripts.list", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // The lists go through withoutContent, so a caller that needs a script's text
                  // has to load that script by its id.
                  return withoutContent(s.scripts.loadScripts(textParam(p, "projectId")));
                }));
  table.addSync("scripts.listAll", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return withoutContent(s.scripts.loadAllScripts(textParam(p, "projectId")));
                }));
  table.addSync("scripts.toggleFavorite",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // The flag must be a JSON boolean: get<bool> throws on a number such as 1 or a
                  // string such as "true".
                  return Json(s.scripts.updateScriptFavorite(textParam(p, "id"), p["isFavorite"].get<bool>()));
                }));
  table.addSync("scripts.trash", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.scripts.softDeleteScript(textParam(p, "id")));
                }));
  table.addSync("scripts.loadTrashed", withServices(services, [](store::StoreServices& s, const Json&) -> Result<Json> {
                  // The parameters are ignored: no project or user is passed on to narrow the
                  // list.
                  return withoutContent(s.scripts.loadTrashedScripts());
                }));
  table.addSync("scripts.loadTrashedScript",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // Unlike the trashed list, this single record is not passed through
                  // withoutContent.
                  return optionalRecord(s.scripts.loadTrashedScript(textParam(p, "id")));
                }));
  table.addSync("scripts.restore", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  const store::RestoreOutcome outcome = s.scripts.restoreScriptRecord(textParam(p, "id"));
                  // A restore that did not succeed is still a normal answer with success false,
                  // not a bridge failure. The two project ids are added only when the outcome
                  // holds them, so callers must test for the key: {"success": true,
                  // "recreatedProjectId": "p2"} has no restoredProjectId at all.
                  Json answer{{"success", outcome.success}};
                  if (outcome.restoredProjectId) answer["restoredProjectId"] = *outcome.restoredProjectId;
                  if (outcome.recreatedProjectId) answer["recreatedProjectId"] = *outcome.recreatedProjectId;
                  return answer;
                }));
  table.addSync("scripts.deleteForever",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.scripts.removeScriptPermanently(textParam(p, "id")));
                }));
  table.addSync("scripts.load", withData(services, [](app::DataServices& s, const Json& p) {
                  // Three outcomes are kept apart: a failed read is a failure, a read that found
                  // nothing is a successful null, and otherwise the loaded value is moved into the
                  // answer.
                  auto loaded = app::readForEditor(s, textParam(p, "id"));
                  if (!loaded) return Result<Json>::failure(loaded.error());
                  // Result<Json> is spelled out because this lambda declares no return type: both
                  // returns must have exactly the same type for it to be deduced.
                  return Result<Json>(loaded.value() ? std::move(*loaded.value()) : Json(nullptr));
                }));
  table.addSync("scripts.saveContent", withData(services, [](app::DataServices& s, const Json& p) {
                  // The text is passed by reference from params, which spares a copy of a whole
                  // script on each save. Content that is not a string throws before the save
                  // starts.
                  return app::saveEditorContent(s, textParam(p, "scriptId"),
                                                p["content"].get_ref<const std::string&>());
                }));
  table.addSync("scripts.saveCursor", withData(services, [](app::DataServices& s, const Json& p) {
                  // The position is read with textParam, as the ids are, and so is handed on as
                  // text rather than as a number.
                  return s.edits.saveCursor(textParam(p, "scriptId"), textParam(p, "cursorPosition"));
                }));
  table.addSync("scripts.saveTitlePage", withData(services, [](app::DataServices& s, const Json& p) {
                  // The title page is handed on as a whole JSON value; its fields are not looked
                  // at here.
                  return s.edits.saveTitlePage(textParam(p, "scriptId"), p["titlePage"]);
                }));
}

}  // namespace varlune::bridge
