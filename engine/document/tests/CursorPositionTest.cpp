/*
 * Follows a cursor position from its JSON record to a place in a document. The first tests write
 * and read the record without a document. The later ones resolve paths against a small sample,
 * where an empty path is the root, one number is a block and two are a block and a run.
 */
#include "engine/document/CursorPosition.hpp"

#include <gtest/gtest.h>

#include "engine/document/NodeFactory.hpp"

namespace varlune::document {
namespace {

TEST(CursorPosition, WritesAndReadsTheRecord) {
  const CursorPosition position{{3, 1}, 5, {4, 0}, 2};
  const std::string text = writeCursorPosition(position);
  // The key order and the lack of spaces are part of what is compared here, while reading takes
  // the keys in another order too.
  EXPECT_EQ(text, R"({"anchorPath":[3,1],"anchorOffset":5,"focusPath":[4,0],"focusOffset":2})");
  const auto read = readCursorPosition(text);
  ASSERT_TRUE(read.success()) << read.error();
  EXPECT_EQ(*read, position);
  EXPECT_FALSE(read->collapsed());

  const auto reordered = readCursorPosition(R"({"focusOffset":0,"focusPath":[],"anchorOffset":0,"anchorPath":[]})");
  ASSERT_TRUE(reordered.success());
  // Anchor and focus are equal here, which is what makes a position collapsed. The empty paths
  // also show that the root is a valid place to point at.
  EXPECT_TRUE(reordered->collapsed());
}

TEST(CursorPosition, RejectsRecordsThatAreNotOne) {
  // The last three records are valid JSON objects, refused because focusOffset is missing, a path
  // step is a string, or an offset is fractional.
  for (const char* text : {"", "not json", "[]", R"({"anchorPath":[0],"anchorOffset":0,"focusPath":[0]})",
                           R"({"anchorPath":[0,"1"],"anchorOffset":0,"focusPath":[0],"focusOffset":0})",
                           R"({"anchorPath":[0],"anchorOffset":1.5,"focusPath":[0],"focusOffset":0})"}) {
    EXPECT_FALSE(readCursorPosition(text).success()) << text;
  }
}

// The paths and offsets below depend on this layout: block 0 has one run, block 1 and the page
// break at 2 have none, and block 3 has a text run and a line break.
Document sampleDocument() {
  Document document;
  document.blocks.push_back(makeScriptParagraph("heading", "INT. CAF\xC3\x89"));  // 9 UTF-16 units
  document.blocks.push_back(makeScriptParagraph("action"));
  document.blocks.push_back(makePageBreak());
  Block dialogue = makeScriptParagraph("dialogue", "One");
  dialogue.runs.push_back(makeLinebreak());
  document.blocks.push_back(dialogue);
  return document;
}

TEST(CursorPosition, ResolvesPathsThatLeadToNodes) {
  const Document document = sampleDocument();
  const struct {
    std::vector<long long> path;
    NodeLocation location;
  } cases[] = {
      {{}, {}},
      {{1}, {1, std::nullopt}},
      {{0, 0}, {0, 0}},
      {{3, 1}, {3, 1}},
  };
  for (const auto& c : cases) {
    const auto resolved = resolvePath(document, c.path);
    ASSERT_TRUE(resolved.success()) << resolved.error();
    EXPECT_EQ(*resolved, c.location);
    // pathOf must undo resolvePath, so a place found in the document can be written back as the
    // path it came from.
    EXPECT_EQ(pathOf(*resolved), c.path);
  }
}

TEST(CursorPosition, FailsCleanlyWhenAPathLeadsNowhere) {
  const Document document = sampleDocument();
  // {4} is one past the last block and {0, 1} one past the last run. {1, 0} and {2, 0} ask for a
  // run in blocks without runs, and {0, 0, 0} goes below a text run, which has nothing under it.
  for (const auto& path : std::vector<std::vector<long long>>{
           {4}, {-1}, {1, 0}, {2, 0}, {0, 1}, {0, 0, 0}, {99, 99}}) {
    EXPECT_FALSE(resolvePath(document, path).success()) << ::testing::PrintToString(path);
  }
  EXPECT_FALSE(resolvePath(Document{}, {0}).success());
}

TEST(CursorPosition, OffsetsMustFitTheNodeReached) {
  // In a text run the offset counts UTF-16 units and may equal the length, the caret at its end.
  // The heading has 9 units but 10 bytes, so refusing 10 also catches a mix-up with bytes. In a
  // block the offset counts runs and in the root it counts blocks, hence 0 for the empty paragraph
  // and 4 for the document.
  const Document document = sampleDocument();
  EXPECT_TRUE(resolvePoint(document, {0, 0}, 9).success());
  EXPECT_FALSE(resolvePoint(document, {0, 0}, 10).success());
  EXPECT_TRUE(resolvePoint(document, {1}, 0).success());
  EXPECT_FALSE(resolvePoint(document, {1}, 1).success());
  EXPECT_FALSE(resolvePoint(document, {0, 0}, -1).success());
  EXPECT_TRUE(resolvePoint(document, {}, 4).success());
}

}  // namespace
}  // namespace varlune::document
