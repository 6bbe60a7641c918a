/*
 * Fills the bridge's method table by calling each area's register function once, with the areas
 * over the local store grouped in a call of their own. Handlers such as those of `ai.*` keep a
 * reference to the services, so the services must outlive every use of the table.
 */
#include "engine/bridge/RegisterMethods.hpp"

namespace varlune::bridge {

// Takes no EngineContext, so these areas can be registered on their own from just a table and the
// services.
void registerStoreAreas(MethodTable& table, app::AppServices& services) {
  registerStoreMethods(table, services);
  registerRecordsMethods(table, services);
  registerKeyValueMethods(table, services);
  registerIdentityMethods(table, services);
  registerProjectsMethods(table, services);
  registerScriptsMethods(table, services);
  registerScriptMetadataMethods(table, services);
  registerUserPreferencesMethods(table, services);
  registerScenesMethods(table, services);
  registerOutlinesMethods(table, services);
  registerCharactersMethods(table, services);
  registerLocationsMethods(table, services);
  registerPropsMethods(table, services);
  registerNotesMethods(table, services);
}

// The context's `dataFolder` is read during this call to place the search index, so it must be set
// beforehand.
void registerMethods(MethodTable& table, EngineContext& context, app::AppServices& services) {
  registerEngineMethods(table, context);
  registerConfigMethods(table, context);
  registerStoreAreas(table, services);
  // The searchable texts are kept beside the store, so the first search after a start is as quick as the next.
  services.searchTexts().keepOnDisk(context.dataFolder / "search-index");
  registerWorkspaceMethods(table, services);
  registerAnalysisMethods(table, services);
  registerSearchMethods(table, services);
  registerVersionMethods(table, services);
  registerBackupMethods(table, services);
  registerAuthMethods(table, context, services);
  registerConnectionMethods(table, services);
  registerSyncMethods(table, services);
  registerFeedbackMethods(table, services);
  registerAiMethods(table, services);
  registerInterchangeMethods(table, services);
}

}  // namespace varlune::bridge
