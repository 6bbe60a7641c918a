/*
 * Splits a block into two at a caret given as a run index and a UTF-16 offset. The caret is
 * checked and turned into a byte position first; the runs are then shared out between a copy of
 * the block and the block that blockAfterEnter makes. The input block is never changed, and a bad
 * caret yields a failure instead of a pair.
 */
#include "engine/document/BlockSplit.hpp"

#include <optional>
#include <string>

#include "engine/document/NodeFactory.hpp"

namespace varlune::document {

namespace {

// The byte offset of a UTF-16 offset in a UTF-8 text; nothing when it lies past the end or inside a surrogate pair.
std::optional<std::size_t> byteOffset(std::string_view text, std::size_t utf16Offset) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (units < utf16Offset) {
    if (i >= text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the length, so the text must be valid UTF-8.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  // A target inside a pair is overshot: in "ab😀c" offset 3 takes units through 1, 2, 4 and gives
  // nothing, while offset 4 gives byte 6.
  if (units != utf16Offset || i > text.size()) return std::nullopt;
  return i;
}

}  // namespace

Result<std::pair<Block, Block>> splitBlock(const Block& block, Caret caret) {
  using Split = std::pair<Block, Block>;
  if (!holdsRuns(block)) return Result<Split>::failure("a page break cannot be split");
  Block before = block;
  before.runs.clear();
  std::vector<Run> after;
  const Run* caretRun = nullptr;

  if (block.runs.empty()) {
    if (caret.run != 0 || caret.offset != 0) return Result<Split>::failure("the caret lies outside the block");
  } else {
    // A caret after the last run must be given as that run with its end offset; an index equal to
    // the run count is refused.
    if (caret.run >= block.runs.size()) return Result<Split>::failure("the caret lies outside the block");
    const Run& cut = block.runs[caret.run];
    caretRun = &cut;
    std::size_t cutBytes = 0;
    if (cut.type == RunType::Linebreak || cut.type == RunType::Tab) {
      if (caret.offset > 1) return Result<Split>::failure("the caret lies outside the run");
      cutBytes = caret.offset == 0 ? 0 : cut.text.size();
    } else {
      const auto offset = byteOffset(cut.text, caret.offset);
      if (!offset) return Result<Split>::failure("the caret lies outside the run's characters");
      cutBytes = *offset;
    }
    before.runs.assign(block.runs.begin(), block.runs.begin() + static_cast<std::ptrdiff_t>(caret.run));
    const bool whole = cut.type == RunType::Linebreak || cut.type == RunType::Tab;
    // These runs are never divided: offset 0 moves the run to the new block, offset 1 leaves it in
    // the old one.
    if (whole) {
      (caret.offset == 0 ? after : before.runs).push_back(cut);
    } else {
      // Both pieces keep the run's type, note, colour and format; an empty piece is not kept.
      if (cutBytes > 0) {
        Run head = cut;
        head.text.resize(cutBytes);
        before.runs.push_back(std::move(head));
      }
      if (cutBytes < cut.text.size()) {
        Run tail = cut;
        tail.text.erase(0, cutBytes);
        after.push_back(std::move(tail));
      }
    }
    // Starts one past the caret's run, which has already been placed.
    after.insert(after.end(), block.runs.begin() + static_cast<std::ptrdiff_t>(caret.run) + 1, block.runs.end());
  }

  Block next = blockAfterEnter(block, caretRun);
  next.runs = std::move(after);
  if (!isPlainParagraph(next) && !next.runs.empty()) syncTextFormat(next);
  return Split{std::move(before), std::move(next)};
}

}  // namespace varlune::document
