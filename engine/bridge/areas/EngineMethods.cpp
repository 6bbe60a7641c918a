// `engine.*`: facts about the running engine itself.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/config/Configuration.hpp"

namespace varlune::bridge {

void registerEngineMethods(MethodTable& table, EngineContext&) {
  table.addSync("engine.version", [](const Json&) -> Result<Json> {
    return Json{{"name", config::APP_NAME}, {"version", config::APP_VERSION}, {"identifier", config::APP_IDENTIFIER}};
  });
}

}  // namespace varlune::bridge
