// Splitting a block at a caret, as Enter does inside a paragraph: the text after the caret moves into the block that
// Enter creates (NodeFactory's blockAfterEnter). A run cut in two stays what it was on both sides: a comment run
// gives two comment runs of the same note and colour, each keeping its format bits.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"

namespace varlune::document {

// The caret: a run of the block and an offset in it (UTF-16 code units for text, 0 or 1 for a line break), or, in
// a block without runs, run 0 offset 0.
struct Caret {
  std::size_t run = 0;
  std::size_t offset = 0;
};

// The block before the caret and the new block after it. Fails when the caret lies outside the block's runs or
// inside a UTF-16 surrogate pair, or when the block is a page break.
Result<std::pair<Block, Block>> splitBlock(const Block& block, Caret caret);

}  // namespace varlune::document
