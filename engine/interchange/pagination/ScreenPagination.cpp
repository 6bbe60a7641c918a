#include "engine/interchange/pagination/ScreenPagination.hpp"

#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/WordWrap.hpp"
#include "engine/common/Text.hpp"

#include <cstddef>

namespace varlune::interchange {

double screenHeight(const std::string& scriptType, const std::string& content) {
  const double width = geometry::screenWrapWidth(scriptType);
  double lines = 0;
  if (content.empty()) {
    lines = 1;
  } else {
    // ceil(columns / width) per piece, but broken where the printed line breaks a long word, so that a wide
    // character at the margin moves to the next line here too.
    for (const std::string& piece : text::split(content, '\n')) {
      const std::size_t pieces = breakAtMargin(text::trimmed(piece), static_cast<std::size_t>(width)).size();
      lines += pieces == 0 ? 1 : static_cast<double>(pieces);
    }
    if (lines < 1) lines = 1;
  }
  return geometry::screenSpacing(scriptType) + lines;
}

std::vector<PageStart> paginateOnScreen(const std::vector<ScreenItem>& items) {
  std::vector<double> heights(items.size(), 0.0);
  for (std::size_t i = 0; i < items.size(); i++) {
    if (items[i].kind == ScreenItem::Kind::Paragraph) heights[i] = screenHeight(items[i].scriptType, items[i].text);
  }

  std::vector<PageStart> starts;
  double used = 0;
  int page = 1;
  bool manualPending = false;
  for (std::size_t i = 0; i < items.size(); i++) {
    const ScreenItem& item = items[i];
    if (item.kind == ScreenItem::Kind::PageBreak) {
      manualPending = true;
      page += 1;
      used = 0;
      continue;
    }
    if (manualPending) {
      starts.push_back(PageStart{item.key, page, true});
      manualPending = false;
    }
    // Page breaks inside the look-ahead window take a place in it but add nothing.
    const std::size_t keep = static_cast<std::size_t>(geometry::keepTogether(item.scriptType));
    double needed = heights[i];
    for (std::size_t k = 1; k <= keep && i + k < items.size(); k++) needed += heights[i + k];

    if (used + needed > geometry::kLinesPerPage && used > 0) {
      page += 1;
      starts.push_back(PageStart{item.key, page, false});
      used = heights[i];
    } else {
      used += heights[i];
    }
  }
  return starts;
}

}  // namespace varlune::interchange
