// The outline rules: an outline paragraph's text starts with the marker of its level ("# " Act, "## " Sequence,
// "### " Beat), levels nest without skipping (a Beat needs a Sequence before it, a Sequence an Act), and removing an
// outline paragraph moves the outline paragraphs of its section up one level.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/Node.hpp"

namespace varlune::document {

// "# ", "## " or "### " for levels 1 to 3; empty for any other level.
std::string_view outlineMarker(int level);

// The level of the marker a text starts with: 3 for "### ", 2 for "## ", 1 for "# ", tested longest first; nothing
// when it starts with none (the space after the hash signs is required).
std::optional<int> markerLevel(std::string_view text);

// The display title of an outline paragraph: its text without the marker of its own level, or the whole text when
// it does not start with that marker.
std::string displayTitle(const Block& outline);
// The title by which an outline is matched with outline records: the text without whichever marker it starts with.
std::string comparisonTitle(std::string_view text);

// The indices of the outline paragraphs among the blocks before `blockIndex`, in document order.
std::vector<std::size_t> precedingOutlines(const Document& document, std::size_t blockIndex);

// A requested level lowered so that it sits no deeper than the preceding outline levels allow: 1 without preceding
// outlines; 2 only after an Act; 3 only after a Sequence that follows the latest Act; any other request gives 1.
int validatedLevel(int requested, std::span<const int> precedingLevels);
// The same for a level requested for the block at `blockIndex`.
int validatedLevel(const Document& document, std::size_t blockIndex, int requested);

// The section of the outline paragraph at `outlineIndex`: the blocks after it up to, not including, the first
// outline paragraph of the same or a lower level (or the end). Half-open range of block indices.
struct BlockRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const BlockRange&) const = default;
};
BlockRange sectionOf(const Document& document, std::size_t outlineIndex);

// Moves every outline paragraph in the section of the outline paragraph at `outlineIndex` whose level is above 1 up
// one level and rewrites its leading marker to the new level's marker; a paragraph that starts with no marker keeps
// its text. Nothing else changes; the outline paragraph at `outlineIndex` itself is left for the caller to remove or
// turn into an action paragraph. Returns the indices of the paragraphs that changed.
std::vector<std::size_t> promoteSection(Document& document, std::size_t outlineIndex);

// Rewrites the leading marker of the block's text (whichever marker it starts with, possibly spread over several
// runs) to `newMarker`, keeping the runs' formats. Returns false, changing nothing, when the text starts with no
// marker.
bool replaceLeadingMarker(Block& block, std::string_view newMarker);

}  // namespace varlune::document
