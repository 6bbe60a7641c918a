#include "engine/analysis/search/SearchableText.hpp"

#include "engine/analysis/text/UnicodeText.hpp"

#include <algorithm>

namespace varlune::analysis {

SearchableText buildSearchableText(const document::Document& document) {
  SearchableText searchable;
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const auto& block = document.blocks[i];
    if (document::isPageBreak(block)) continue;
    std::string text;
    for (const auto& run : block.runs) text += run.text;  // tabs count as their "\t", line breaks as nothing
    if (!searchable.blocks.empty()) searchable.text.push_back(U'\n');
    SearchBlock entry;
    entry.start = searchable.text.size();
    searchable.text += text::decode(text);
    entry.length = searchable.text.size() - entry.start;
    entry.type = document::isOutline(block) ? std::string("outline") : block.scriptType;
    entry.text = std::move(text);
    entry.nodeIndex = i;
    searchable.blocks.push_back(std::move(entry));
  }
  searchable.folded = text::foldCase(searchable.text);
  return searchable;
}

std::size_t blockAt(const SearchableText& searchable, std::size_t position) {
  // Blocks are sorted by start; the first whose end (start + length) is at or after the position.
  auto found = std::lower_bound(searchable.blocks.begin(), searchable.blocks.end(), position,
                                [](const SearchBlock& block, std::size_t p) { return block.start + block.length < p; });
  if (found == searchable.blocks.end()) return searchable.blocks.empty() ? 0 : searchable.blocks.size() - 1;
  return static_cast<std::size_t>(found - searchable.blocks.begin());
}

const std::string* headingAtOrBefore(const SearchableText& searchable, std::size_t blockIndex) {
  for (std::size_t i = std::min(blockIndex + 1, searchable.blocks.size()); i-- > 0;) {
    // A heading without text opens no scene, so it names none either.
    const SearchBlock& block = searchable.blocks[i];
    if (block.type == "heading" && !text::isBlank(block.text)) return &block.text;
  }
  return nullptr;
}

}  // namespace varlune::analysis
