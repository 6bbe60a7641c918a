// `outlines.*`: a script's outline records and the writer's colour of one. The derived records are written by the save
// road only (scripts.saveContent, scenes.saveReordered).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerOutlinesMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("outlines.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadOutlines(textParam(p, "scriptId")));
                }));
  table.addSync("outlines.updateColor",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.updateOutlineColor(textParam(p, "id"), textParam(p, "color")));
                }));
}

}  // namespace varlune::bridge
