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

// A scene heading: a `heading` script paragraph whose trimmed text is not empty. The k-th scene heading opens the
// k-th scene.
bool isSceneHeading(const Block& block);

}  // namespace varlune::document
