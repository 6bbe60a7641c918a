// `locations.*`: a script's location records. The derived records are written by the save road only
// (scripts.saveContent, scenes.saveReordered).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerLocationsMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("locations.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadLocations(textParam(p, "scriptId")));
                }));
}

}  // namespace varlune::bridge
