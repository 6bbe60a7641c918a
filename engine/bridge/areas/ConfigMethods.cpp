// `config.*`: the configuration table, as the engine was built with it, so the interface can check that it was
// built from the same constants.
#include "engine/bridge/ConfigurationText.hpp"
#include "engine/bridge/RegisterMethods.hpp"

namespace varlune::bridge {

void registerConfigMethods(MethodTable& table, EngineContext&) {
  // Parsed once: the text is compiled in and cannot change while the engine runs.
  table.addSync("config.table",
                [table = Json::parse(configurationText())](const Json&) -> Result<Json> { return table; });
}

}  // namespace varlune::bridge
