#include "engine/document/Outline.hpp"

#include "engine/document/TextContent.hpp"

namespace varlune::document {

namespace {

constexpr std::string_view MARKERS[] = {"# ", "## ", "### "};

}  // namespace

std::string_view outlineMarker(int level) {
  if (level < 1 || level > 3) return {};
  return MARKERS[level - 1];
}

std::optional<int> markerLevel(std::string_view text) {
  for (int level = 3; level >= 1; --level) {
    if (text.starts_with(MARKERS[level - 1])) return level;
  }
  return std::nullopt;
}

std::string displayTitle(const Block& outline) {
  std::string text = blockText(outline);
  const std::string_view marker = outlineMarker(outline.outlineLevel);
  if (!marker.empty() && std::string_view(text).starts_with(marker)) text.erase(0, marker.size());
  return text;
}

std::string comparisonTitle(std::string_view text) {
  if (const auto level = markerLevel(text)) text.remove_prefix(outlineMarker(*level).size());
  return std::string(text);
}

std::vector<std::size_t> precedingOutlines(const Document& document, std::size_t blockIndex) {
  std::vector<std::size_t> indices;
  const std::size_t end = std::min(blockIndex, document.blocks.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (isOutline(document.blocks[i])) indices.push_back(i);
  }
  return indices;
}

int validatedLevel(int requested, std::span<const int> precedingLevels) {
  if (precedingLevels.empty()) return 1;
  bool hasAct = false;
  bool hasSequence = false;  // a Sequence after the latest Act
  for (const int level : precedingLevels) {
    if (level == 1) {
      hasAct = true;
      hasSequence = false;
    } else if (level == 2 && hasAct) {
      hasSequence = true;
    }
  }
  switch (requested) {
    case 2: return hasAct ? 2 : 1;
    case 3: return hasSequence ? 3 : hasAct ? 2 : 1;
    default: return 1;
  }
}

int validatedLevel(const Document& document, std::size_t blockIndex, int requested) {
  std::vector<int> levels;
  for (const std::size_t index : precedingOutlines(document, blockIndex)) {
    levels.push_back(document.blocks[index].outlineLevel);
  }
  return validatedLevel(requested, levels);
}

BlockRange sectionOf(const Document& document, std::size_t outlineIndex) {
  const std::size_t count = document.blocks.size();
  if (outlineIndex >= count) return {count, count};
  const int level = document.blocks[outlineIndex].outlineLevel;
  std::size_t end = outlineIndex + 1;
  while (end < count && !(isOutline(document.blocks[end]) && document.blocks[end].outlineLevel <= level)) ++end;
  return {outlineIndex + 1, end};
}

bool replaceLeadingMarker(Block& block, std::string_view newMarker) {
  const auto level = markerLevel(blockText(block));
  if (!level) return false;
  // The marker may be spread over several leading text runs (say "#" bold and "# Act" plain); take its characters
  // off the runs in order, then put the new marker at the start of the first of them, which keeps its format. Only
  // text and comment runs can hold marker characters: a marker is hash signs and a space.
  std::size_t toRemove = outlineMarker(*level).size();
  std::optional<std::size_t> firstRun;
  std::vector<bool> usedUp(block.runs.size(), false);
  for (std::size_t i = 0; i < block.runs.size() && toRemove > 0; ++i) {
    Run& run = block.runs[i];
    if (run.text.empty()) continue;
    if (!firstRun) firstRun = i;
    const std::size_t taken = std::min(toRemove, run.text.size());
    run.text.erase(0, taken);
    toRemove -= taken;
    usedUp[i] = run.text.empty();
  }
  block.runs[*firstRun].text.insert(0, newMarker);
  usedUp[*firstRun] = false;
  // Runs that the old marker used up entirely go, as the editor would normalise them away.
  std::vector<Run> kept;
  kept.reserve(block.runs.size());
  for (std::size_t i = 0; i < block.runs.size(); ++i) {
    if (!usedUp[i]) kept.push_back(std::move(block.runs[i]));
  }
  block.runs = std::move(kept);
  return true;
}

std::vector<std::size_t> promoteSection(Document& document, std::size_t outlineIndex) {
  std::vector<std::size_t> changed;
  if (outlineIndex >= document.blocks.size() || !isOutline(document.blocks[outlineIndex])) return changed;
  const BlockRange section = sectionOf(document, outlineIndex);
  for (std::size_t i = section.begin; i < section.end; ++i) {
    Block& block = document.blocks[i];
    if (!isOutline(block) || block.outlineLevel <= 1) continue;
    block.outlineLevel -= 1;
    // A level outside 1 to 3 read from a stored document has no marker of its own; its text stays as it is.
    if (const std::string_view marker = outlineMarker(block.outlineLevel); !marker.empty()) {
      replaceLeadingMarker(block, marker);
    }
    changed.push_back(i);
  }
  return changed;
}

}  // namespace varlune::document
