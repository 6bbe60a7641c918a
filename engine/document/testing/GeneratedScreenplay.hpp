// A long, realistic screenplay made up on the spot, for benchmarks and load tests of every subsystem that reads
// script text: scenes with headings, action, dialogue exchanges with parentheticals, transitions, outline
// paragraphs, formatted runs, notes and the odd manual page break. The same seed gives the same script.
#pragma once

#include <cstdint>

#include "engine/document/Node.hpp"

namespace varlune::document::testing {

// A script of about `pages` pages, counting lines as the page model does (LINES_PER_PAGE lines a page, text wrapped
// at CHARS_PER_LINE characters, ELEMENT_LINE_HEIGHTS blank lines before each element).
Document generateScreenplay(int pages, std::uint32_t seed = 1);

// The lines the script above was counted at.
double estimatedLines(const Document& document);

}  // namespace varlune::document::testing
