// The entity calculator reads a document as a flat list of typed texts: one item per top-level block that can carry
// meaning, in document order.
#pragma once

#include "engine/document/Node.hpp"

#include <string>
#include <vector>

namespace varlune::analysis {

inline constexpr std::string_view OUTLINE_ITEM = "outline";

struct FlattenedItem {
  std::string type;      // "outline", the block's scriptType, or "action"
  std::string text;      // the block's text and comment runs, concatenated
  int outlineLevel = 0;  // outline items: the block's level as stored
};

// A block's characters: its text runs and comment runs in order (line breaks and tabs contribute nothing).
std::string runText(const document::Block& block);

// Outline paragraphs become outline items, script paragraphs with an element type items of that type, and any
// other block whose text is not only white space an action item; page breaks and empty blocks give nothing.
std::vector<FlattenedItem> flattenDocument(const document::Document& document);

}  // namespace varlune::analysis
