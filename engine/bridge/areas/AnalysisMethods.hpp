// `analysis.*`: entity calculation (at once, or debounced as the save pipeline asks for it), the scene of each comment
// mark and the statistics figures.
#pragma once

#include "engine/analysis/entities/EntityCalculator.hpp"
#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"

namespace varlune::bridge {

// Registers `analysis.calculateEntities`, `analysis.requestEntities`, `analysis.commentScenes` and
// `analysis.statistics`.
void registerAnalysisMethods(MethodTable& table, analysis::EntityCalculator& calculator);

}  // namespace varlune::bridge
