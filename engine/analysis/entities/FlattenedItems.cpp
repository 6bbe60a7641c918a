/*
 * Reduces each top-level block to one typed text or to nothing. The first matching branch decides:
 * outline, then script paragraph with a type, then any other block with visible text, which counts
 * as action.
 */
#include "engine/analysis/entities/FlattenedItems.hpp"

#include "engine/common/Text.hpp"

namespace varlune::analysis {

std::string runText(const document::Block& block) {
  std::string text;
  for (const auto& run : block.runs) {
    if (document::isTextRun(run)) text += run.text;
  }
  return text;
}

std::vector<FlattenedItem> flattenDocument(const document::Document& document) {
  std::vector<FlattenedItem> items;
  items.reserve(document.blocks.size());
  for (const auto& block : document.blocks) {
    std::string text = runText(block);
    if (document::isOutline(block)) {
      items.push_back({std::string(OUTLINE_ITEM), std::move(text), block.outlineLevel});
    } else if (document::isScriptParagraph(block) && !block.scriptType.empty()) {
      // Blank text is kept here, so an empty heading still reaches the consumers as a boundary; a
      // script paragraph without a type falls through to the action test instead.
      items.push_back({block.scriptType, std::move(text), 0});
    } else if (!text::isBlank(text)) {
      items.push_back({std::string(document::element::ACTION), std::move(text), 0});
    }
  }
  return items;
}

}  // namespace varlune::analysis
