#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/InterchangeMethods.hpp"

namespace varlune::bridge {

void registerMethods(MethodTable& table, EngineContext& context) {
  registerEngineMethods(table, context);
  registerConfigMethods(table, context);
  StoreRuntime& store = registerStoreMethods(table, context);
  registerAnalysisMethods(table, context, store);
  registerInterchangeMethods(table, context, workerThreadRunner(context));
}

}  // namespace varlune::bridge
