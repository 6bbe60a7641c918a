// One hit of a search, as the search dialog lists it and the editor navigates to it.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace varlune::analysis {

// Where a script hit lies in the document, for selecting it in the editor: the top-level node, the run (among all
// runs of that node) holding the start of the match, and the selected range in that run in UTF-16 code units. Only
// the part of the match inside that run is selected.
struct HitSelection {
  std::size_t nodeIndex = 0;
  std::size_t runIndex = 0;
  std::size_t startOffset = 0;
  std::size_t endOffset = 0;
};

enum class SearchHitType { Script, Note };

struct SearchResult {
  std::string id;  // "script-{scriptId}-{offset}" or "note-{noteId}"
  SearchHitType type = SearchHitType::Script;
  std::string scriptId;
  std::string scriptTitle;
  std::string projectId;
  std::string projectName;
  std::string title;        // nearest heading, "Script Content", or "Comment"
  std::string excerpt;      // the match with context, "..." where cut
  std::string matchedText;  // the matched characters as written
  int matchIndex = 0;       // index of the matched block (0 for comments)
  std::optional<std::string> inlineMarkId;  // comment hits
  std::optional<std::size_t> nodeIndex;     // script hits: the matched block's position among the root's children
  std::optional<HitSelection> selection;    // script hits whose match can be selected
};

nlohmann::ordered_json toJson(const SearchResult& result);

}  // namespace varlune::analysis
