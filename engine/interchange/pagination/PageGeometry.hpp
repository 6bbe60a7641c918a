// The page model's constants, read from the configuration table: one place that says how much room each element
// type takes, how many following paragraphs it keeps on its page and where the PDF writer puts it. Both the
// on-screen page estimate and the printed pages read them here.
#pragma once

#include "engine/config/Configuration.hpp"

#include <string_view>

namespace varlune::interchange::geometry {

inline double page(std::string_view key) { return *config::lookup(config::PDF_PAGE, key); }
inline double titlePage(std::string_view key) { return *config::lookup(config::PDF_TITLE_PAGE, key); }
inline double industry(std::string_view key) { return *config::lookup(config::INDUSTRY_PAGE, key); }

inline constexpr double kLinesPerPage = static_cast<double>(config::LINES_PER_PAGE);

// Spacing before a paragraph in line units, as printed: 0 for an element type the table does not know.
inline double printedSpacing(std::string_view scriptType) {
  return config::lookup(config::ELEMENT_LINE_HEIGHTS, scriptType).value_or(0.0);
}

// Spacing before a paragraph on screen: the table value, but at least one line (dialogue and parenthetical carry a
// line there), and one line for an unknown type.
inline double screenSpacing(std::string_view scriptType) {
  const double value = config::lookup(config::ELEMENT_LINE_HEIGHTS, scriptType).value_or(0.0);
  return value == 0.0 ? 1.0 : value;
}

inline int keepTogether(std::string_view scriptType) {
  return static_cast<int>(config::lookup(config::KEEP_TOGETHER, scriptType).value_or(0.0));
}

inline int screenWrapWidth(std::string_view scriptType) {
  return static_cast<int>(config::lookup(config::CHARS_PER_LINE, scriptType)
                              .value_or(static_cast<double>(config::SCREEN_DEFAULT_CHARS_PER_LINE)));
}

// Left edge of a printed element: the body's left edge plus the element's indent.
inline double printedLeftEdge(std::string_view scriptType) {
  return page("LEFT_EDGE") + config::lookup(config::PDF_ELEMENT_INDENT, scriptType).value_or(0.0);
}

// Left edge of a line of two speeches printed side by side: column 1 starts at the body's left edge, column 2 at
// the middle of the body; the cue and the parenthetical are indented inside their column.
inline double dualLeftEdge(std::string_view scriptType, int column) {
  const double indent = config::lookup(config::INDUSTRY_DUAL_INDENT, scriptType).value_or(0.0);
  const double column2 = *config::lookup(config::INDUSTRY_DUAL_INDENT, "RIGHT_COLUMN");
  return page("LEFT_EDGE") + (column == 2 ? column2 : 0.0) + indent;
}

// Printed wrap width: the element's width, narrowed where it would run past the body's right edge (a long
// character cue starts at 3.5 in and a transition at 5.5 in), so that no printed text leaves the page.
inline int printedWrapWidth(std::string_view scriptType) {
  const int width = static_cast<int>(config::lookup(config::CHARS_PER_LINE, scriptType)
                                         .value_or(static_cast<double>(config::PDF_DEFAULT_CHARS_PER_LINE)));
  const int room = static_cast<int>((page("RIGHT_EDGE") - printedLeftEdge(scriptType)) / page("CHAR_WIDTH") + 1e-9);
  return width < room ? width : room;
}

// Text lines that fit between the first and the last baseline of the body (55 on US Letter).
inline int bodyLines() {
  return static_cast<int>((page("LAST_BASELINE") - page("FIRST_BASELINE")) / page("LINE_PITCH") + 1e-9) + 1;
}

}  // namespace varlune::interchange::geometry
