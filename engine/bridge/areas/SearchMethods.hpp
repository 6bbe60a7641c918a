// `search.*`: search across the scripts and comments of the projects the writer's sidebar shows.
#pragma once

#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/bridge/MethodTable.hpp"
#include "engine/common/Result.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/Database.hpp"

#include <functional>

namespace varlune::bridge {

// The open local database and its content manager, opened on first use (a failure is the answer to the search), and
// the folded texts kept between searches.
struct SearchStore {
  store::Database* database = nullptr;
  store::ContentManager* contents = nullptr;
  analysis::FoldedTextCache* texts = nullptr;
};
using SearchStoreAccess = std::function<Result<SearchStore>()>;

// Registers `search.run`.
void registerSearchMethods(MethodTable& table, SearchStoreAccess searchStore);

}  // namespace varlune::bridge
