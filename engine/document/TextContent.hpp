// The text of blocks as readers see it: line breaks read as "\n" and tabs as "\t", comment runs as their characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/document/Node.hpp"

namespace varlune::document {

// The characters of one run ("\n" for a line break).
std::string_view runText(const Run& run);
// The text content of a block: its runs' characters in order (empty for a page break).
std::string blockText(const Block& block);

// The text with white space removed at both ends, white space being what JavaScript's trim() removes: ASCII
// white space, no-break space, the Unicode space separators, line and paragraph separators and the byte order mark.
std::string_view trimWhitespace(std::string_view text);

// A scene heading: a `heading` script paragraph whose trimmed text is not empty. The k-th scene heading opens the
// k-th scene.
bool isSceneHeading(const Block& block);

// The length of a UTF-8 text in UTF-16 code units, the unit of the editor's character offsets.
std::size_t utf16Length(std::string_view text);

}  // namespace varlune::document
