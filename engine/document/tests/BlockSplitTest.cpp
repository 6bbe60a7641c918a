/*
 * Checks how splitBlock divides a paragraph at a caret, given as a run index and an offset within
 * that run. The tests compare the text of both halves, then what the second half inherits, and
 * finally the carets and blocks that must be refused.
 */
#include "engine/document/BlockSplit.hpp"

#include <gtest/gtest.h>

#include "engine/document/NodeFactory.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document {
namespace {

TEST(BlockSplit, ACommentRunCutByEnterStaysOneNoteInBothParagraphs) {
  Block action = makeScriptParagraph("action");
  action.runs = {makeText("He "), makeComment("drops the cup", "comment-1", "violet")};
  action.runs[1].format = format::BOLD;
  // The caret lies 3 units into run 1, so that run is cut into "dro" and "ps the cup", while "He "
  // stays whole in the first half.
  const auto split = splitBlock(action, {1, 3});  // "He dro|ps the cup"
  ASSERT_TRUE(split.success()) << split.error();
  const auto& [before, after] = *split;
  EXPECT_EQ(blockText(before), "He dro");
  EXPECT_EQ(blockText(after), "ps the cup");
  ASSERT_EQ(before.runs.size(), 2u);
  ASSERT_EQ(after.runs.size(), 1u);
  for (const document::Run& piece : {before.runs[1], after.runs[0]}) {
    EXPECT_TRUE(isCommentRun(piece));
    EXPECT_EQ(piece.commentId, "comment-1");
    EXPECT_EQ(piece.color, "violet");
    EXPECT_EQ(piece.format, format::BOLD);
  }
  EXPECT_EQ(after.scriptType, "action");
  // The test sets bold on the run and not on the block, so this format has to come from the run
  // that now opens the second half.
  EXPECT_EQ(after.textFormat, format::BOLD);
}

TEST(BlockSplit, CaretPositions) {
  Block cue = makeScriptParagraph("character", "MAR\xC3\x89");  // MARÉ, 4 UTF-16 units
  cue.runs.push_back(makeLinebreak());
  cue.runs.push_back(makeText("\xF0\x9F\x8E\xAC"));  // one emoji, 2 units
  const struct {
    Caret caret;
    const char* before;
    // Carets {0, 4} and {1, 0} name the same gap, at the end of MARÉ and in front of the line
    // break, and must split alike. The line break counts as one unit, so {1, 1} leaves it in the
    // first half.
    const char* after;
  } cases[] = {
      {{0, 0}, "", "MAR\xC3\x89\n\xF0\x9F\x8E\xAC"},
      {{0, 4}, "MAR\xC3\x89", "\n\xF0\x9F\x8E\xAC"},
      {{1, 0}, "MAR\xC3\x89", "\n\xF0\x9F\x8E\xAC"},
      {{1, 1}, "MAR\xC3\x89\n", "\xF0\x9F\x8E\xAC"},
      {{2, 2}, "MAR\xC3\x89\n\xF0\x9F\x8E\xAC", ""},
  };
  for (const auto& c : cases) {
    const auto split = splitBlock(cue, c.caret);
    ASSERT_TRUE(split.success()) << split.error();
    EXPECT_EQ(blockText(split->first), c.before);
    EXPECT_EQ(blockText(split->second), c.after);
    EXPECT_EQ(split->second.scriptType, "character");
  }
  // In turn: a run past the last one, an offset past the 4 units of MARÉ, the middle of the
  // emoji's surrogate pair, and an offset past the line break.
  for (const Caret outside : {Caret{3, 0}, Caret{0, 5}, Caret{2, 1}, Caret{1, 2}}) {
    EXPECT_FALSE(splitBlock(cue, outside).success()) << outside.run << ":" << outside.offset;
  }
  EXPECT_FALSE(splitBlock(makePageBreak(), {}).success());
  // An outline without runs still accepts the caret {0, 0}, and what follows it is an empty action
  // paragraph instead of a second outline.
  const auto empty = splitBlock(makeOutline(1), {});
  ASSERT_TRUE(empty.success());
  EXPECT_EQ(empty->second, makeScriptParagraph("action"));
}

}  // namespace
}  // namespace varlune::document
