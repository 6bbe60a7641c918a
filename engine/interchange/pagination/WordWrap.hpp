// Greedy word wrap of the printed page: words fill a line up to the width in characters; a word longer than the
// width stays whole on a line of its own. A line feed in the text (a line break inside a paragraph) always ends a
// line, so the words on either side of it never run together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange {

// The wrapped lines of a paragraph's text. An empty or blank text is one empty line.
std::vector<std::string> wrapWords(std::string_view text, int width);

}  // namespace varlune::interchange
