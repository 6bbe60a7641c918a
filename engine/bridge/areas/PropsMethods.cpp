// `props.*`: a script's prop records. The derived records are written by the save road only (scripts.saveContent,
// scenes.saveReordered).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerPropsMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("props.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadProps(textParam(p, "scriptId")));
                }));
}

}  // namespace varlune::bridge
