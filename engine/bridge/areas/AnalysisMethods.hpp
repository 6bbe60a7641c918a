// Script analysis over the bridge: entity calculation (at once, or debounced as the save pipeline asks for it), the
// scene of each comment mark, the statistics figures, and search across the user's scripts and comments.
#pragma once

#include "engine/analysis/entities/EntityCalculator.hpp"
#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/MethodTable.hpp"
#include "engine/common/Result.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/Database.hpp"

#include <functional>

namespace varlune::bridge {

// The open local database and its content manager, opened on first use; a failure is the answer to the search.
struct SearchStore {
  store::Database* database = nullptr;
  store::ContentManager* contents = nullptr;
};
using SearchStoreAccess = std::function<Result<SearchStore>()>;

// Registers `analysis.calculateEntities`, `analysis.requestEntities`, `analysis.commentScenes`,
// `analysis.statistics` and `search.run`.
void registerAnalysisMethods(MethodTable& table, analysis::EntityCalculator& calculator,
                             SearchStoreAccess searchStore);

}  // namespace varlune::bridge
