// `scenes.*`: a script's scene records, the writer's colour of one, and the reorder's save. The derived records are
// written by the save road only (scripts.saveContent, scenes.saveReordered).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/app/EditorSaves.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerScenesMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("scenes.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadScenes(textParam(p, "scriptId")));
                }));
  table.addSync("scenes.updateColor",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.updateSceneColor(textParam(p, "id"), textParam(p, "color")));
                }));
  // The moved text, the scene records and the outlines' new order in one step, with no recalculation.
  table.addSync("scenes.saveReordered", withData(services, [](app::DataServices& s, const Json& p) {
                  return app::saveEditorReorder(s, textParam(p, "scriptId"), p["content"].get_ref<const std::string&>(),
                                                p["scenes"], p["outlines"]);
                }));
}

}  // namespace varlune::bridge
