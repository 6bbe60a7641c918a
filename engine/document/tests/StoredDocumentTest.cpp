/*
 * Checks writeDocument and readDocument against each other and against exact stored JSON. Blocks
 * built by the NodeFactory functions are written and compared with literals wrapped by storedWith,
 * which supplies the root, so each case spells out only its blocks. Hand-written and fixture texts
 * go the other way: they are read first, then compared as blocks or written back. Where a test
 * goes on to use the document it read, an ASSERT on success stands before it, because a failed
 * result holds an error instead. The fixture tests also need the files on disk, found through
 * fixtureFolder.
 */
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document/NodeFactory.hpp"

namespace varlune::document {
namespace {

// Starts in the middle of the JSON: its first bracket closes the children array that storedWith
// opens, and its two last braces close the root and the outer object. The key order matters, since
// the tests compare whole strings.
constexpr std::string_view ROOT_TAIL = R"(],"direction":null,"format":"","indent":0,"type":"root","version":1}})";

// The stored form of a document holding the given blocks, the root written as the program writes it.
std::string storedWith(std::string_view blocksJson) {
  // The blocks go in as they are, so a caller that passes several must put the commas between them
  // itself.
  return std::string(R"({"root":{"children":[)") + std::string(blocksJson) + std::string(ROOT_TAIL);
}

Document documentOf(Block block) {
  Document document;
  document.blocks.push_back(std::move(block));
  return document;
}

// One row of the writer's table: name labels a failure, and json is the text of the block alone,
// without the root around it.
struct WriteCase {
  const char* name;
  Block block;
  const char* json;
};

// The sync has to follow the assignment because it works from the runs: a bold first run of format
// 1 gives the paragraph textFormat 1. Without it, the heading case below would lack its expected
// textFormat key.
Block withRuns(Block block, std::vector<Run> runs) {
  block.runs = std::move(runs);
  syncTextFormat(block);
  return block;
}

// The order of keys is part of what is checked. Shared keys come first, up to version, then
// textFormat and textStyle where they apply, and the key of the node's own kind, such as
// scriptType or outlineLevel, comes last. The outline case also shows that the marker is part of
// the text: level 2 with "Setup" is stored as "## Setup".
TEST(StoredDocument, WritesEachNodeKindWithItsKeysInOrder) {
  const WriteCase cases[] = {
      {"empty action paragraph: no textFormat, no textStyle", makeScriptParagraph("action"),
       R"({"children":[],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"action"})"},
      {"bold first run writes textFormat 1", withRuns(makeScriptParagraph("heading"), {makeText("INT. HALL", 1)}),
       R"({"children":[{"detail":0,"format":1,"mode":"normal","style":"","text":"INT. HALL","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"textFormat":1,"scriptType":"heading"})"},
      {"outline paragraph ends with outlineLevel", makeOutline(2, "Setup"),
       R"({"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"## Setup","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"outline","version":1,"outlineLevel":2})"},
      {"page break: only type and version", makePageBreak(), R"({"type":"page-break","version":1})"},
      {"plain paragraph always writes textFormat and textStyle", makeParagraph(),
       R"({"children":[],"direction":null,"format":"","indent":0,"type":"paragraph","version":1,"textFormat":0,"textStyle":""})"},
      {"comment run, line break and tab", withRuns(makeScriptParagraph("dialogue"), {makeComment("Hi", "comment-1"), makeLinebreak(), makeTab()}),
       R"({"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"Hi","type":"inline-comment","version":1,"commentId":"comment-1","color":"yellow"},{"type":"linebreak","version":1},{"detail":2,"format":0,"mode":"normal","style":"","text":"\t","type":"tab","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"dialogue"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row is checked in both directions: the block must give exactly this text, and the text
    // must give back an equal block. A key that was written but ignored on reading could pass the
    // first check and fail the second.
    const std::string written = writeDocument(documentOf(c.block));
    EXPECT_EQ(written, storedWith(c.json));
    const auto read = readDocument(written);
    ASSERT_TRUE(read.success()) << read.error();
    EXPECT_EQ(read->blocks, std::vector<Block>{c.block});
  }
}

// The two keys are independent of each other: a script paragraph with a style but no format writes
// textStyle alone. When both are set, textFormat precedes textStyle, and both stand before
// scriptType or outlineLevel.
TEST(StoredDocument, OptionalKeysAppearOnlyUnderTheirCondition) {
  Block styled = makeScriptParagraph("action");
  styled.textStyle = "color: red;";
  EXPECT_EQ(writeDocument(documentOf(styled)),
            storedWith(R"({"children":[],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"textStyle":"color: red;","scriptType":"action"})"));

  Block outline = makeOutline(1);
  outline.textFormat = 3;
  outline.textStyle = "font-size: 12px;";
  EXPECT_EQ(writeDocument(documentOf(outline)),
            storedWith(R"({"children":[],"direction":null,"format":"","indent":0,"type":"outline","version":1,"textFormat":3,"textStyle":"font-size: 12px;","outlineLevel":1})"));
}

TEST(StoredDocument, EscapesStringsAsJsonStringifyDoes) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b/c", R"("a\\b/c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xAC \xE2\x80\xA8", "\"caf\xC3\xA9 \xF0\x9F\x8E\xAC \xE2\x80\xA8\""},
      {"bad \xC3 byte \xED\xA0\x80 end", "\"bad \xEF\xBF\xBD byte \\ud800 end\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    Block block = makeScriptParagraph("action", c.text);
    const std::string written = writeDocument(documentOf(block));
    // Looks for the key together with the quoted value, so a match cannot come from another
    // attribute. The reading check below asks only for success, because the row with a broken byte
    // does not get its original text back.
    EXPECT_NE(written.find(std::string("\"text\":") + c.escaped), std::string::npos) << written;
    EXPECT_TRUE(readDocument(written).success());
  }
}

TEST(StoredDocument, ReadsKeysInAnyOrderAndFillsMissingAttributes) {
  // As an importer might build it: scriptType first, no direction, format or indent, runs without detail or mode.
  const auto read = readDocument(
      R"({"root":{"type":"root","children":[{"scriptType":"character","type":"script-paragraph","children":[{"type":"text","text":"MARA","format":1}]},{"version":1,"type":"page-break"},{"outlineLevel":3,"type":"outline"}]}})");
  ASSERT_TRUE(read.success()) << read.error();
  ASSERT_EQ(read->blocks.size(), 3u);
  Block character = makeScriptParagraph("character");
  // Added directly and not through withRuns, so no textFormat is derived from the bold run: the
  // JSON above has no such key on the paragraph.
  character.runs.push_back(makeText("MARA", 1));
  EXPECT_EQ(read->blocks[0], character);
  EXPECT_EQ(read->blocks[1], makePageBreak());
  EXPECT_EQ(read->blocks[2], makeOutline(3));
}

// Values outside the known set must survive, not be corrected or refused: the scriptType "shot"
// and the outline level 7 come back as they were. The final comparison covers the attributes that
// are not checked one by one, such as indent 2 and the run's mode "token".
TEST(StoredDocument, KeepsWhatItReadsAndWritesItBack) {
  // An unknown element type, an out-of-range outline level and the attributes the program never changes.
  const std::string stored = storedWith(
      R"({"children":[{"detail":1,"format":4,"mode":"token","style":"color: blue;","text":"x","type":"text","version":1}],"direction":"rtl","format":"center","indent":2,"type":"script-paragraph","version":1,"textFormat":4,"textStyle":"color: blue;","scriptType":"shot"},)"
      R"({"children":[],"direction":null,"format":"","indent":0,"type":"outline","version":1,"outlineLevel":7})");
  const auto read = readDocument(stored);
  ASSERT_TRUE(read.success()) << read.error();
  EXPECT_EQ(read->blocks[0].scriptType, "shot");
  EXPECT_EQ(read->blocks[0].direction, "rtl");
  EXPECT_EQ(read->blocks[1].outlineLevel, 7);
  EXPECT_EQ(writeDocument(*read), stored);
}

TEST(StoredDocument, KeepsLoneSurrogatesAndReplacesBytesThatAreNotUtf8) {
  // The editor's strings are UTF-16 and may hold a lone surrogate, which JSON.stringify writes as an escape.
  const std::string lone = storedWith(
      R"({"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"half \ud83c of an emoji","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"action"})");
  const auto read = readDocument(lone);
  ASSERT_TRUE(read.success()) << read.error();
  EXPECT_EQ(writeDocument(*read), lone);

  // The byte E9 would begin a three-byte sequence in UTF-8, but a quote follows it. Only that byte
  // may be replaced, by EF BF BD; if the quote were swallowed too, the string would not end and
  // the JSON would fail to parse.
  const auto badBytes = readDocument(storedWith(
      "{\"children\":[{\"type\":\"text\",\"text\":\"caf\xE9\"}],\"type\":\"script-paragraph\",\"scriptType\":\"action\"}"));
  ASSERT_TRUE(badBytes.success()) << badBytes.error();
  EXPECT_EQ(badBytes->blocks[0].runs[0].text, "caf\xEF\xBF\xBD");
}

// Only the zero-length text counts as empty; two spaces are refused as invalid JSON in the failure
// table below. Reading it gives a document with no blocks, whereas makeEmptyScript gives one empty
// action paragraph, so the two are not interchangeable.
TEST(StoredDocument, EmptyTextIsAScriptWithoutContent) {
  const auto read = readDocument("");
  ASSERT_TRUE(read.success());
  EXPECT_TRUE(read->empty());
  // What the editor opens for it, written as the new-script fixture.
  EXPECT_EQ(writeDocument(makeEmptyScript()),
            storedWith(R"({"children":[],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"action"})"));
}

// One bad node refuses the whole document, even after a good block. The path in the message counts
// from zero, so the image that follows one good paragraph is at root.children[1], and a run inside
// the first block is at root.children[0].children[0].
TEST(StoredDocument, FailsAsAWholeNamingTheCause) {
  const struct {
    const char* name;
    // Owns its characters, because storedWith returns a temporary string that a plain pointer
    // would outlive.
    std::string text;
    const char* cause;
  } cases[] = {
      {"not JSON", "{\"root\":", "not valid JSON"},
      {"white space only", "  ", "not valid JSON"},
      {"not an object", "[]", "not a JSON object"},
      {"no root", R"({"children":[]})", "no \"root\""},
      {"root of another type", R"({"root":{"type":"paragraph"}})", "the root is a \"paragraph\" node"},
      {"unknown block after a good one",
       storedWith(R"({"children":[],"type":"script-paragraph","scriptType":"action"},{"type":"image"})"),
       "unknown node type \"image\" at root.children[1]"},
      {"unknown run", storedWith(R"({"children":[{"type":"hashtag","text":"#x"}],"type":"paragraph"})"),
       "unknown node type \"hashtag\" at root.children[0].children[0]"},
      {"run among the blocks", storedWith(R"({"type":"text","text":"x"})"), "\"text\" node stands among the blocks"},
      {"block inside a block", storedWith(R"({"children":[{"type":"page-break"}],"type":"paragraph"})"),
       "\"page-break\" node stands inside a paragraph"},
      {"node without type", storedWith(R"({"children":[]})"), "has no \"type\""},
      {"children not an array", storedWith(R"({"children":{},"type":"paragraph"})"), "\"children\" is not an array"},
      {"format as a word", storedWith(R"({"children":[{"type":"text","format":"bold"}],"type":"paragraph"})"),
       "\"format\" is not an integer"},
      {"fractional indent", storedWith(R"({"children":[],"indent":1.5,"type":"paragraph"})"), "\"indent\" is not an integer"},
      {"scriptType as a number", storedWith(R"({"children":[],"type":"script-paragraph","scriptType":3})"),
       "\"scriptType\" is not a string"},
      {"direction as a number", storedWith(R"({"children":[],"direction":1,"type":"paragraph"})"), "\"direction\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = readDocument(c.text);
    ASSERT_FALSE(read.success());
    // Searches for a part of the message, so the wording around the cause may change without
    // breaking the table.
    EXPECT_NE(read.error().find(c.cause), std::string::npos) << read.error();
  }
}

// Binary mode keeps line ends untranslated, which the byte comparison depends on. A file that
// cannot be opened yields an empty string, and readDocument accepts that as a document without
// blocks.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without the environment variable the path is relative to the working directory, so the tests
// must then run two levels below the source root.
std::filesystem::path fixtureFolder() {
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : "../..") / "tests" / "fixtures" / "documents";
}

// The iterator does not descend, so the files in the "invalid" subfolder stay out of this test.
// Each fixture must be exactly what the writer produces; even a line break added at its end would
// make it differ.
TEST(StoredDocument, SharedFixturesRoundTripByteForByte) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixtureFolder())) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string stored = readFile(entry.path());
    const auto read = readDocument(stored);
    ASSERT_TRUE(read.success()) << read.error();
    EXPECT_EQ(writeDocument(*read), stored);
    ++count;
  }
  // Without a minimum, a folder holding no JSON files would pass, as the loop would check nothing.
  // Removing fixtures may mean lowering this number.
  EXPECT_GE(count, 7u) << "fixtures missing from " << fixtureFolder();
}

// Asks only that reading fails; the causes are checked in the table of
// FailsAsAWholeNamingTheCause.
TEST(StoredDocument, InvalidFixturesFail) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixtureFolder() / "invalid")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_FALSE(readDocument(readFile(entry.path())).success());
    ++count;
  }
  EXPECT_GE(count, 6u);
}

TEST(StoredDocument, EveryNodeFixtureReadsAsTheTreeItDescribes) {
  const auto read = readDocument(readFile(fixtureFolder() / "every-node.json"));
  ASSERT_TRUE(read.success()) << read.error();
  const auto& blocks = read->blocks;
  // Must stop the test on a mismatch, since the lines below index blocks up to 13. Adding or
  // moving a block in the fixture shifts these positions.
  ASSERT_EQ(blocks.size(), 16u);
  EXPECT_EQ(blocks[0].outlineLevel, 1);
  EXPECT_EQ(blocks[2].outlineLevel, 3);
  EXPECT_EQ(blocks[4].textFormat, 1);
  EXPECT_EQ(blocks[4].runs[2].type, RunType::InlineComment);
  EXPECT_EQ(blocks[4].runs[2].color, "red");
  EXPECT_EQ(blocks[7].runs[1].type, RunType::Linebreak);
  EXPECT_EQ(blocks[7].runs[2].format, 8);
  EXPECT_TRUE(isPageBreak(blocks[9]));
  EXPECT_EQ(blocks[12].runs[1].type, RunType::Tab);
  EXPECT_TRUE(isPlainParagraph(blocks[13]));
}

}  // namespace
}  // namespace varlune::document
