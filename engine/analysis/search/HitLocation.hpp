// Turns a search hit back into a selection in the editor: the matched text is looked up again, ignoring case, in the
// text of the hit's paragraph, and the run that holds the start of the match gives the selected range.
#pragma once

#include "engine/analysis/search/SearchResult.hpp"
#include "engine/document/Node.hpp"

#include <optional>
#include <string_view>

namespace varlune::analysis {

// The selection for matchedText inside the top-level node at nodeIndex, or nothing when the node does not hold it
// (a match across the end of a paragraph holds a line feed that no paragraph has).
std::optional<HitSelection> locateHit(const document::Document& document, std::size_t nodeIndex,
                                      std::string_view matchedText);

}  // namespace varlune::analysis
