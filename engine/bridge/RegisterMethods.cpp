#include "engine/bridge/RegisterMethods.hpp"

namespace varlune::bridge {

void registerMethods(MethodTable& table, EngineContext& context) {
  registerEngineMethods(table, context);
  registerConfigMethods(table, context);
  StoreRuntime& store = registerStoreMethods(table, context);
  registerAnalysisMethods(table, context, store);
}

}  // namespace varlune::bridge
