// The one list of bridge areas: one file under engine/bridge/areas/ per method prefix, each registering the methods
// its contract file (engine/bridge/contract/) describes. A new area adds its declaration here and one line to
// RegisterMethods.cpp.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"

namespace varlune::bridge {

void registerEngineMethods(MethodTable& table, EngineContext& context);
void registerConfigMethods(MethodTable& table, EngineContext& context);
void registerStoreMethods(MethodTable& table, app::AppServices& services);
void registerRecordsMethods(MethodTable& table, app::AppServices& services);
void registerKeyValueMethods(MethodTable& table, app::AppServices& services);
void registerIdentityMethods(MethodTable& table, app::AppServices& services);
void registerWorkspaceMethods(MethodTable& table, app::AppServices& services);
void registerProjectsMethods(MethodTable& table, app::AppServices& services);
void registerScriptsMethods(MethodTable& table, app::AppServices& services);
void registerScriptMetadataMethods(MethodTable& table, app::AppServices& services);
void registerUserPreferencesMethods(MethodTable& table, app::AppServices& services);
void registerScenesMethods(MethodTable& table, app::AppServices& services);
void registerOutlinesMethods(MethodTable& table, app::AppServices& services);
void registerCharactersMethods(MethodTable& table, app::AppServices& services);
void registerLocationsMethods(MethodTable& table, app::AppServices& services);
void registerPropsMethods(MethodTable& table, app::AppServices& services);
void registerNotesMethods(MethodTable& table, app::AppServices& services);
void registerAnalysisMethods(MethodTable& table, app::AppServices& services);
void registerSearchMethods(MethodTable& table, app::AppServices& services);
void registerVersionMethods(MethodTable& table, app::AppServices& services);
void registerBackupMethods(MethodTable& table, app::AppServices& services);
void registerAuthMethods(MethodTable& table, EngineContext& context, app::AppServices& services);
void registerConnectionMethods(MethodTable& table, app::AppServices& services);
void registerSyncMethods(MethodTable& table, app::AppServices& services);
void registerFeedbackMethods(MethodTable& table, app::AppServices& services);
void registerAiMethods(MethodTable& table, app::AppServices& services);
void registerInterchangeMethods(MethodTable& table, app::AppServices& services);

// The areas over the local store's record services (store, records, kv, identity, projects, scripts, title pages,
// preferences, scenes, outlines, characters, locations, props, notes).
void registerStoreAreas(MethodTable& table, app::AppServices& services);

// Registers every area, in this order, over the engine's services. Runs on the loop thread.
void registerMethods(MethodTable& table, EngineContext& context, app::AppServices& services);

}  // namespace varlune::bridge
