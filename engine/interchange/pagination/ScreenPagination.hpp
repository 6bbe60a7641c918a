// The page estimate that the editor shows while page breaks are switched on. It counts characters instead of
// wrapping words (quick enough to run after every edit), gives every paragraph at least one line of spacing, and
// honours manual page breaks. Its breaks need not coincide with the printed ones.
#pragma once

#include <string>
#include <vector>

namespace varlune::interchange {

struct ScreenItem {
  enum class Kind { Paragraph, PageBreak };
  Kind kind = Kind::Paragraph;
  std::string key;         // names the node for the caller (the editor's node key, or its position)
  std::string scriptType;  // paragraphs only
  std::string text;        // paragraphs only: the text as the editor holds it, a line break as a line feed
};

struct PageStart {
  std::string key;  // the paragraph that opens the page
  int pageNumber = 0;
  bool isManualBreak = false;
};

// Height of one paragraph on screen, in line units.
double screenHeight(const std::string& scriptType, const std::string& text);

// The paragraphs that open pages 2, 3, ... in document order. The page above the first paragraph is page 1 and
// has no start.
std::vector<PageStart> paginateOnScreen(const std::vector<ScreenItem>& items);

}  // namespace varlune::interchange
