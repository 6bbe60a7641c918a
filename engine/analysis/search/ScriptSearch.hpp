// Search across every script of a user and the comments on them. It reads the store directly and decodes stored
// content itself, so scripts that are not open are covered. A search walks the scripts in the store's order and
// stops as soon as it has enough results; each script's folded text is kept between searches (FoldedTextCache), so
// only a script with a hit, or one changed since, is decoded again.
#pragma once

#include "engine/analysis/search/SearchResult.hpp"
#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/analysis/search/SearchSource.hpp"

#include <string>
#include <vector>

namespace varlune::analysis {

struct SearchRequest {
  std::string query;  // used as typed; only its trimmed length is checked
  std::string userId;
  int limit = 30;              // at most 30 whatever is asked
  std::string activeScriptId;  // its hits come first
};

// The ordered results: hits in the active script first, then the others; within each, script hits before comment
// hits; otherwise in order of discovery. Nothing for a query of fewer than 2 characters after trimming, and nothing
// (logged) when the store fails. texts keeps the folded text of each script between searches.
std::vector<SearchResult> searchScripts(SearchSource& source, FoldedTextCache& texts, const SearchRequest& request);

}  // namespace varlune::analysis
