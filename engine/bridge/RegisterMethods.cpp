#include "engine/bridge/RegisterMethods.hpp"

namespace varlune::bridge {

void registerMethods(MethodTable& table, EngineContext& context) {
  registerEngineMethods(table, context);
  registerConfigMethods(table, context);
  registerStoreMethods(table, context);
}

}  // namespace varlune::bridge
