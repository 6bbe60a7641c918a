// `characters.*`: a script's character records. The derived records are written by the save road only
// (scripts.saveContent, scenes.saveReordered).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerCharactersMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("characters.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadCharacters(textParam(p, "scriptId")));
                }));
}

}  // namespace varlune::bridge
