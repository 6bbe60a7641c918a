// The one list of bridge areas. Each area registers its methods in its own file under engine/bridge/areas/; a new
// area adds its declaration here and one line to RegisterMethods.cpp.
#pragma once

#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"

namespace varlune::bridge {

void registerEngineMethods(MethodTable& table, EngineContext& context);
void registerConfigMethods(MethodTable& table, EngineContext& context);
void registerStoreMethods(MethodTable& table, EngineContext& context);

// Registers every area, in this order. Runs on the loop thread.
void registerMethods(MethodTable& table, EngineContext& context);

}  // namespace varlune::bridge
