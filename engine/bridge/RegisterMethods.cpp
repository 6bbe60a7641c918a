#include "engine/bridge/RegisterMethods.hpp"
#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/bridge/areas/InterchangeMethods.hpp"
#include "engine/bridge/areas/StoreMethods.hpp"

namespace varlune::bridge {

void registerMethods(MethodTable& table, EngineContext& context, app::AppServices& services) {
  registerEngineMethods(table, context);
  registerConfigMethods(table, context);
  registerStoreMethods(table, services);
  // The searchable texts are kept beside the store, so the first search after a start is as quick as the next.
  analysis::foldedTextCache().keepOnDisk(context.dataFolder / "search-index");
  registerAnalysisMethods(table, services);
  registerWorkspaceMethods(table, services);
  registerVersionMethods(table, services);
  registerBackupMethods(table, services);
  registerAuthMethods(table, context, services);
  registerSyncMethods(table, services);
  registerFeedbackMethods(table, services);
  registerAiMethods(table, services);
  registerInterchangeMethods(table, context, workerThreadRunner(context));
}

}  // namespace varlune::bridge
