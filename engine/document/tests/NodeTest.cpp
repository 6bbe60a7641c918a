/*
 * Checks the small helpers that build and read blocks: text extraction, scene heading detection,
 * the factory functions, the paragraph made by Enter, and the colour palette. Blocks are mostly
 * built with the factory functions and then altered by hand, so a change in what those produce
 * shows up across these tests.
 */
#include <gtest/gtest.h>

#include "engine/document/NodeFactory.hpp"
#include "engine/document/Palette.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document {
namespace {

TEST(Node, BlockTextReadsLineBreaksAndTabs) {
  Block block = makeScriptParagraph("dialogue");
  block.runs = {makeText("One"), makeLinebreak(), makeComment("two", "comment-1"), makeTab(), makeText("three")};
  // A line break reads as a newline and a tab as a tab character, while a comment run adds its own
  // words without a mark.
  EXPECT_EQ(blockText(block), "One\ntwo\tthree");
  EXPECT_EQ(blockText(makePageBreak()), "");
}

TEST(Node, SceneHeadingNeedsTextAfterTrimming) {
  const struct {
    // Two conditions are tested: the type must be "heading", and some text must remain after
    // trimming, which covers Unicode spaces as well as ASCII ones.
    Block block;
    bool scene;
  } cases[] = {
      {makeScriptParagraph("heading", "INT. HALL - DAY"), true},
      {makeScriptParagraph("heading", " \t "), false},
      {makeScriptParagraph("heading", "\xC2\xA0\xE2\x80\x83\xEF\xBB\xBF"), false},  // no-break, em space, BOM
      {makeScriptParagraph("heading"), false},
      {makeScriptParagraph("subheading", "THE LEDGE"), false},
      {makeOutline(1, "Act"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSceneHeading(c.block), c.scene) << blockText(c.block);
  Block lineBreakOnly = makeScriptParagraph("heading");
  lineBreakOnly.runs = {makeLinebreak()};
  EXPECT_FALSE(isSceneHeading(lineBreakOnly));
}

TEST(Node, CreationHelpersBuildTheProgramsOwnForm) {
  EXPECT_EQ(makeComment("x", "comment-1").color, "yellow");
  EXPECT_EQ(makeComment("x", "comment-1", "teal").color, "teal");
  EXPECT_EQ(makeTab().detail, detail::UNMERGEABLE);
  EXPECT_EQ(makeTab().text, "\t");
  // Empty text gives a paragraph without runs, not one with an empty run.
  EXPECT_TRUE(makeScriptParagraph("action", "").runs.empty());
  // The factory writes the marker into the text itself, one # per level and a space, so callers
  // pass the bare title.
  EXPECT_EQ(blockText(makeOutline(3, "Beat")), "### Beat");
  EXPECT_TRUE(isKnownScriptType("transition"));
  EXPECT_FALSE(isKnownScriptType("shot"));

  Block block = makeScriptParagraph("action");
  block.runs = {makeLinebreak(), makeComment("Bold", "comment-1", "red")};
  block.runs[1].format = format::BOLD;
  block.runs[1].style = "color: red;";
  // The line break in front is passed over, and the comment run supplies both format and style.
  syncTextFormat(block);
  EXPECT_EQ(block.textFormat, format::BOLD);
  EXPECT_EQ(block.textStyle, "color: red;");
}

TEST(Node, BlockThatEnterCreates) {
  Block cue = makeScriptParagraph("character", "MARA");
  cue.direction = "rtl";
  cue.format = "center";
  const Block afterCue = blockAfterEnter(cue);
  EXPECT_EQ(afterCue.scriptType, "character");
  EXPECT_EQ(afterCue.direction, "rtl");
  // A script paragraph hands on its type and direction but not its alignment, so the "center" of
  // the cue is dropped. The plain paragraph below keeps its alignment.
  EXPECT_EQ(afterCue.format, "");
  EXPECT_TRUE(afterCue.runs.empty());

  // Unknown script types are carried over unchanged, even though isKnownScriptType refuses "shot".
  EXPECT_EQ(blockAfterEnter(makeScriptParagraph("shot", "x")).scriptType, "shot");
  EXPECT_EQ(blockAfterEnter(makeOutline(2, "Setup")), makeScriptParagraph("action"));

  Block plain = makeParagraph();
  plain.format = "right";
  plain.direction = "ltr";
  // The run at the caret passes its format to the new, still empty paragraph, so that typing can
  // go on in italics.
  const document::Run caret = makeText("x", format::ITALIC);
  const Block afterPlain = blockAfterEnter(plain, &caret);
  EXPECT_TRUE(isPlainParagraph(afterPlain));
  EXPECT_EQ(afterPlain.format, "right");
  EXPECT_EQ(afterPlain.direction, "ltr");
  EXPECT_EQ(afterPlain.textFormat, format::ITALIC);
}

TEST(Palette, SeventeenColoursInOrderWithTheirFallbacks) {
  ASSERT_EQ(palette().size(), 17u);
  EXPECT_EQ(palette().front().name, "neutral");
  EXPECT_EQ(palette().back().name, "rose");
  const PaletteColor* sky = findPaletteColor("sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->solid, "#00a5ef");
  EXPECT_EQ(sky->tint, "#b8e6fe");
  EXPECT_EQ(sky->chart, "199 89% 48%");

  // Names are case-sensitive, and the fallback depends on the use: yellow for swatches, neutral
  // for badges, blue for charts. "Yellow" therefore gives a neutral badge, where matching without
  // regard to case would give a yellow one.
  for (const std::string_view unknown : {"", "mauve", "Yellow"}) {
    EXPECT_FALSE(isPaletteColor(unknown));
    EXPECT_EQ(swatchColor(unknown).name, "yellow");
    EXPECT_EQ(badgeColor(unknown).name, "neutral");
    EXPECT_EQ(chartColor(unknown).name, "blue");
  }
  EXPECT_EQ(swatchColor("pink").name, "pink");
  EXPECT_EQ(badgeColor("pink").name, "pink");
  EXPECT_EQ(chartColor("pink").chart, "330 81% 60%");
}

}  // namespace
}  // namespace varlune::document
