/*
 * Tests the outline rules: how a marker in the text relates to a level, which level a new outline
 * may take, where a section ends, and what promotion does to it. The later tests build documents
 * from a list of levels, so a position in that list is the block index used in the expectations.
 */
#include "engine/document/Outline.hpp"

#include <gtest/gtest.h>

#include "engine/document/NodeFactory.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document {
namespace {

TEST(Outline, LevelOfAMarker) {
  const struct {
    const char* text;
    std::optional<int> level;
  } cases[] = {
      {"# Act One", 1},  {"## Setup", 2},   {"### Beat", 3},     {"## ", 2},       {"#", std::nullopt},
      {"##", std::nullopt}, {"#Act", std::nullopt}, {" # Act", std::nullopt}, {"#### Deep", std::nullopt},
      {"", std::nullopt}, {"###  two spaces", 3}, {"#\tAct", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(markerLevel(c.text), c.level) << '"' << c.text << '"';
}

TEST(Outline, DisplayTitleStripsOnlyTheOwnLevelsMarker) {
  EXPECT_EQ(displayTitle(makeOutline(1, "Act One")), "Act One");
  EXPECT_EQ(displayTitle(makeOutline(3, "")), "");
  Block mismatched = makeOutline(1);
  mismatched.runs.push_back(makeText("## Setup"));
  // The block has level 1, whose marker "# " does not begin this text, so nothing is cut off.
  EXPECT_EQ(displayTitle(mismatched), "## Setup");
  Block spread = makeOutline(2);
  // The marker is recognised in the joined text of the runs, "## Setup", even though neither run
  // holds it whole.
  spread.runs = {makeText("#", format::BOLD), makeText("# Setup")};
  EXPECT_EQ(displayTitle(spread), "Setup");
  EXPECT_EQ(displayTitle(makeOutline(7)), "");
}

TEST(Outline, ComparisonTitleStripsAnyMarker) {
  EXPECT_EQ(comparisonTitle("### Beat"), "Beat");
  EXPECT_EQ(comparisonTitle("## Setup"), "Setup");
  EXPECT_EQ(comparisonTitle("# Act"), "Act");
  EXPECT_EQ(comparisonTitle("#### Deep"), "#### Deep");
  EXPECT_EQ(comparisonTitle("Plain"), "Plain");
}

TEST(Outline, ValidatedLevel) {
  const struct {
    // A level 2 needs an act somewhere before it, and a level 3 needs a level 2 after the latest
    // act. After {1, 2, 1} a requested 3 becomes 2, because the second act has no level 2 yet.
    // After {2, 3} there is no act, so the result is 1 whatever is asked.
    std::vector<int> preceding;
    int requested1, requested2, requested3;
  } cases[] = {
      {{}, 1, 1, 1},     {{1}, 1, 2, 2},    {{1, 2}, 1, 2, 3}, {{1, 2, 1}, 1, 2, 2},
      {{2}, 1, 1, 1},    {{1, 3}, 1, 2, 2}, {{2, 3}, 1, 1, 1}, {{2, 1}, 1, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.preceding));
    EXPECT_EQ(validatedLevel(1, c.preceding), c.requested1);
    EXPECT_EQ(validatedLevel(2, c.preceding), c.requested2);
    EXPECT_EQ(validatedLevel(3, c.preceding), c.requested3);
  }
  const std::vector<int> full{1, 2};
  // Requests outside 1 to 3 give 1, even here where a level 3 would be allowed.
  EXPECT_EQ(validatedLevel(0, full), 1);
  EXPECT_EQ(validatedLevel(4, full), 1);
}

// A document of outline paragraphs (level > 0) and action paragraphs (level 0).
Document outlineDocument(std::initializer_list<int> levels) {
  Document document;
  for (const int level : levels) {
    document.blocks.push_back(level > 0 ? makeOutline(level, "Title") : makeScriptParagraph("action", "Text"));
  }
  return document;
}

TEST(Outline, PrecedingOutlinesAndValidatedLevelOfABlock) {
  const Document document = outlineDocument({0, 1, 0, 2, 0, 0});
  EXPECT_EQ(precedingOutlines(document, 0), std::vector<std::size_t>{});
  EXPECT_EQ(precedingOutlines(document, 4), (std::vector<std::size_t>{1, 3}));
  // An index past the end takes in the whole document instead of failing.
  EXPECT_EQ(precedingOutlines(document, 99), (std::vector<std::size_t>{1, 3}));
  // This overload takes the block index before the requested level. Block 4 has levels 1 and 2
  // before it and may be 3, block 2 has just the act and gets 2, and block 0 has nothing before it
  // and gets 1.
  EXPECT_EQ(validatedLevel(document, 4, 3), 3);
  EXPECT_EQ(validatedLevel(document, 2, 3), 2);
  EXPECT_EQ(validatedLevel(document, 0, 3), 1);
}

TEST(Outline, SectionRunsToTheNextOutlineOfTheSameOrLowerLevel) {
  //                                        0  1  2  3  4  5  6  7
  const Document document = outlineDocument({1, 0, 2, 0, 3, 2, 1, 0});
  // The range starts after the outline itself and its end is not included: the act at 0 owns
  // blocks 1 to 5 and stops at the next act, 6. The level 3 at 4 is followed at once by a level 2,
  // so its range {5, 5} is empty.
  EXPECT_EQ(sectionOf(document, 0), (BlockRange{1, 6}));
  EXPECT_EQ(sectionOf(document, 2), (BlockRange{3, 5}));
  EXPECT_EQ(sectionOf(document, 4), (BlockRange{5, 5}));
  EXPECT_EQ(sectionOf(document, 6), (BlockRange{7, 8}));
}

TEST(Outline, RemovingAnActPromotesItsSectionAndNothingElse) {
  Document document = outlineDocument({1, 0, 2, 3, 0, 1, 2});
  const Document before = document;
  // The result lists the outlines that were changed. Block 0 keeps its place and level, as
  // promotion touches what lies below it, and the act at 5 ends the section, so the level 2 at 6
  // stays as it is.
  EXPECT_EQ(promoteSection(document, 0), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(document.blocks[2].outlineLevel, 1);
  EXPECT_EQ(blockText(document.blocks[2]), "# Title");
  EXPECT_EQ(document.blocks[3].outlineLevel, 2);
  EXPECT_EQ(blockText(document.blocks[3]), "## Title");
  for (const std::size_t untouched : {0, 1, 4, 5, 6}) EXPECT_EQ(document.blocks[untouched], before.blocks[untouched]);
}

TEST(Outline, PromotionRewritesAMarkerSpreadOverRunsAndKeepsFormats) {
  Document document = outlineDocument({1});
  Block beat = makeOutline(3);
  // Joined, the runs read "### Beat noted". The new marker "## " goes into the first run with its
  // bold format, the second run is left empty and removed, and " Beat" loses the space that
  // belonged to the old marker.
  beat.runs = {makeText("#", format::BOLD), makeText("##", format::ITALIC), makeText(" Beat", format::UNDERLINE),
               makeComment(" noted", "comment-1")};
  document.blocks.push_back(beat);
  Block noMarker = makeOutline(2);
  noMarker.runs = {makeText("No marker")};
  document.blocks.push_back(noMarker);

  promoteSection(document, 0);
  const Block& promoted = document.blocks[1];
  EXPECT_EQ(promoted.outlineLevel, 2);
  ASSERT_EQ(promoted.runs.size(), 3u);  // the italic "##" run is used up
  EXPECT_EQ(promoted.runs[0].text, "## ");
  EXPECT_EQ(promoted.runs[0].format, format::BOLD);
  EXPECT_EQ(promoted.runs[1].text, "Beat");
  EXPECT_EQ(promoted.runs[1].format, format::UNDERLINE);
  EXPECT_TRUE(isCommentRun(promoted.runs[2]));
  // Without a marker in the text the level still drops by one, and the words stay untouched.
  EXPECT_EQ(document.blocks[2].outlineLevel, 1);
  EXPECT_EQ(blockText(document.blocks[2]), "No marker");
}

TEST(Outline, PromotionOfANonOutlineOrOutOfRangeIndexChangesNothing) {
  Document document = outlineDocument({0, 2, 3});
  const Document before = document;
  // Block 0 is an action paragraph, so the outlines after it are not treated as its section.
  EXPECT_TRUE(promoteSection(document, 0).empty());
  EXPECT_TRUE(promoteSection(document, 17).empty());
  EXPECT_EQ(document, before);
}

}  // namespace
}  // namespace varlune::document
