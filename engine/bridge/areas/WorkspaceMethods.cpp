// `identity.*`, `workspace.*`, `projects.loadTree` and the script calls of the open workspace (`scripts.load`, the
// save road `scripts.saveContent`, `scripts.saveCursor`, `scripts.saveTitlePage`, `scenes.saveReordered`, `notes.saveWithContent`):
// each translates one call into one application service.
#include "engine/app/EditorSaves.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/WithData.hpp"

#include <functional>
#include <string>

namespace varlune::bridge {
namespace {

std::string text(const Json& params, const char* name) { return params[name].get<std::string>(); }

}  // namespace

void registerWorkspaceMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("identity.anonymousUserId", {}, withData(services, [](app::DataServices& s, const Json&) {
                  auto id = s.workspace.anonymousUserId();
                  if (!id) return Result<Json>::failure(id.error());
                  return Result<Json>(Json{{"userId", id.value()}});
                }));
  table.addSync("workspace.ensureSampleProject", {{"userId", ParamType::String}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  return s.workspace.ensureSampleProject(text(p, "userId"));
                }));
  table.addSync("projects.loadTree", {{"userId", ParamType::String}},
                withData(services, [](app::DataServices& s, const Json& p) { return s.tree.load(text(p, "userId")); }));
  table.addSync("scripts.load", {{"id", ParamType::String}}, withData(services, [](app::DataServices& s, const Json& p) {
                  auto loaded = app::readForEditor(s, text(p, "id"));
                  if (!loaded) return Result<Json>::failure(loaded.error());
                  return Result<Json>(loaded.value() ? std::move(*loaded.value()) : Json(nullptr));
                }));
  table.addSync("scripts.saveContent", {{"scriptId", ParamType::String}, {"content", ParamType::String}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  return app::saveEditorContent(s, text(p, "scriptId"), p["content"].get_ref<const std::string&>());
                }));
  table.addSync("scripts.saveCursor", {{"scriptId", ParamType::String}, {"cursorPosition", ParamType::String}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  return s.edits.saveCursor(text(p, "scriptId"), text(p, "cursorPosition"));
                }));
  table.addSync("scripts.saveTitlePage", {{"scriptId", ParamType::String}, {"titlePage", ParamType::Object}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  return s.edits.saveTitlePage(text(p, "scriptId"), p["titlePage"]);
                }));
  table.addSync("notes.saveWithContent",
                {{"scriptId", ParamType::String},
                 {"content", ParamType::String},
                 {"note", ParamType::Object, false, true},
                 {"removeNoteId", ParamType::String, false}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  const Json note = p.contains("note") ? p["note"] : Json();
                  const std::string removeNoteId = p.contains("removeNoteId") ? text(p, "removeNoteId") : std::string();
                  return app::saveEditorNote(s, text(p, "scriptId"), p["content"].get_ref<const std::string&>(), note,
                                             removeNoteId);
                }));
  table.addSync("scenes.saveReordered",
                {{"scriptId", ParamType::String},
                 {"content", ParamType::String},
                 {"scenes", ParamType::Array},
                 {"outlines", ParamType::Array}},
                withData(services, [](app::DataServices& s, const Json& p) {
                  return app::saveEditorReorder(s, text(p, "scriptId"), p["content"].get_ref<const std::string&>(),
                                                p["scenes"], p["outlines"]);
                }));
}

}  // namespace varlune::bridge
