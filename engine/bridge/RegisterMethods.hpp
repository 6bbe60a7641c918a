// The one list of bridge areas. Each area registers its methods in its own file under engine/bridge/areas/; a new
// area adds its declaration here and one line to RegisterMethods.cpp.
#pragma once

#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"

namespace varlune::bridge {

class StoreRuntime;

void registerEngineMethods(MethodTable& table, EngineContext& context);
void registerConfigMethods(MethodTable& table, EngineContext& context);
// Returns the store it started, for the areas that read the database.
StoreRuntime& registerStoreMethods(MethodTable& table, EngineContext& context);
void registerAnalysisMethods(MethodTable& table, EngineContext& context, StoreRuntime& store);

// Registers every area, in this order. Runs on the loop thread.
void registerMethods(MethodTable& table, EngineContext& context);

}  // namespace varlune::bridge
