// Greedy word wrap of the printed page: words fill a line up to the width in columns; a word wider than the width
// starts a line of its own and is broken at the margin, so no printed text runs off the sheet. A line feed in the
// text (a line break inside a paragraph) always ends a line, so the words on either side of it never run together.
// Widths count columns: one per character, two for an East Asian wide or full-width character, as printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange {

// The wrapped lines of a paragraph's text. An empty or blank text is one empty line.
std::vector<std::string> wrapWords(std::string_view text, int width);

// The pieces of a text broken at the margin: each as many whole characters as fit in the width (a wide character
// that would straddle the margin opens the next piece). The on-screen estimate counts lines with this too, so that
// both page counts break a long word where the PDF does. An empty text is no piece.
std::vector<std::string_view> breakAtMargin(std::string_view text, std::size_t width);

}  // namespace varlune::interchange
