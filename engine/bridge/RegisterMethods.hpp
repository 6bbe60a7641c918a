// The one list of bridge areas. Each area registers its methods in its own file under engine/bridge/areas/; a new
// area adds its declaration here and one line to RegisterMethods.cpp.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"

namespace varlune::bridge {

void registerEngineMethods(MethodTable& table, EngineContext& context);
void registerConfigMethods(MethodTable& table, EngineContext& context);
void registerStoreMethods(MethodTable& table, app::AppServices& services);
void registerAnalysisMethods(MethodTable& table, app::AppServices& services);
void registerWorkspaceMethods(MethodTable& table, app::AppServices& services);
void registerVersionMethods(MethodTable& table, app::AppServices& services);
void registerBackupMethods(MethodTable& table, app::AppServices& services);
void registerAuthMethods(MethodTable& table, EngineContext& context, app::AppServices& services);
void registerSyncMethods(MethodTable& table, app::AppServices& services);
void registerFeedbackMethods(MethodTable& table, app::AppServices& services);
void registerAiMethods(MethodTable& table, app::AppServices& services);

// Registers every area, in this order, over the engine's services. Runs on the loop thread.
void registerMethods(MethodTable& table, EngineContext& context, app::AppServices& services);

}  // namespace varlune::bridge
