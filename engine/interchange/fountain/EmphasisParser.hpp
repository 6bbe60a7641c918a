// Fountain's emphasis marks turned into format bits: ***bold italic***, **bold**, *italic*, _underline_, nested in
// any order ("_**word**_" is one run, bold and underlined). Backslash escapes are not interpreted; an unmatched mark
// stays in the text.
#pragma once

#include "engine/document/Node.hpp"

#include <string_view>
#include <vector>

namespace varlune::interchange::fountain {

// The text runs of a text, each with its text and format bits; an empty text gives none.
std::vector<document::Run> parseEmphasis(std::string_view text, int format = 0);

}  // namespace varlune::interchange::fountain
