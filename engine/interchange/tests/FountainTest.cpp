// The Fountain reader against a folder of small files with their expected paragraphs, and the writer against
// hand-built documents whose files are spelled out in full.
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"
#include "engine/interchange/fountain/LineReader.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace varlune::interchange {
namespace {

using document::makeScriptParagraph;
using document::makeText;
namespace element = document::element;
namespace fs = std::filesystem;

// The paragraphs as compact() spells them, with a third entry listing what compact() leaves out: "dual", "lyric",
// "center", "level N" of an outline, and "note: " with the text of the note that marks it.
nlohmann::json described(const document::Document& document, const std::vector<ScriptNote>& notes) {
  // Flags are added by index, so this relies on compact() giving one array per block, in block
  // order. A plain paragraph keeps the two entries compact() gave it, such as ["action", "Rain."],
  // because an empty flags list is never appended.
  nlohmann::json out = testing::compact(document);
  for (std::size_t i = 0; i < document.blocks.size(); i++) {
    const document::Block& block = document.blocks[i];
    // The order of the checks below is the order the expected files must use, since JSON arrays
    // compare element by element: a cue that is both dual and noted is ["dual", "note: ..."] and
    // not the reverse.
    nlohmann::json flags = nlohmann::json::array();
    if (hasMark(block, kDualDialogueMark)) flags.push_back("dual");
    if (hasMark(block, kLyricMark)) flags.push_back("lyric");
    if (block.format == "center") flags.push_back("center");
    if (document::isOutline(block)) flags.push_back("level " + std::to_string(block.outlineLevel));
    // The scan ends at the first comment run, whether or not a note matches its id. A note spread
    // over several runs is therefore listed once, and a second note in the same paragraph is not
    // listed.
    for (const document::Run& run : block.runs) {
      if (!document::isCommentRun(run)) continue;
      for (const ScriptNote& note : notes) {
        if (note.inlineMarkId == run.commentId) flags.push_back("note: " + note.content);
      }
      break;
    }
    if (!flags.empty()) out[i].push_back(flags);
  }
  return out;
}

// The extension filter keeps the ".expected.json" files, which sit in the same folder, out of the
// list. Directory iteration has no defined order, so the sort is what makes failures appear in the
// same order on every machine.
std::vector<fs::path> testFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".fountain") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The path is taken by value because replace_extension changes it in place: "cues.fountain"
// becomes "cues.expected.json" beside it. A missing or malformed expectation ends in a parse
// exception, which fails the test instead of skipping the case.
nlohmann::json expectedFor(fs::path file) {
  file.replace_extension(".expected.json");
  return nlohmann::json::parse(testing::readFile(file));
}

TEST(FountainReader, ReadsEverySyntaxCaseAsExpected) {
  const std::vector<fs::path> files = testFiles(testing::sourceDir() / "fountain" / "testdata" / "syntax");
  // Without a lower bound an empty or half-copied folder would let the loop pass with little or
  // nothing checked. Adding cases needs no change here; removing some may.
  EXPECT_GE(files.size(), 14u) << "syntax cases missing";
  for (const fs::path& file : files) {
    const nlohmann::json expected = expectedFor(file);
    const std::string name = file.filename().string() + ": " + expected["description"].get<std::string>();
    const fountain::FountainImport read = fountain::readFountainScript(testing::readFile(file));
    EXPECT_EQ(described(read.document, read.notes), expected["paragraphs"]) << name;
    // The title page is checked in both directions: a case that does not mention one asserts that
    // the reader found none, so a first line wrongly taken as a title key fails here.
    if (expected.contains("titlePage")) {
      ASSERT_TRUE(read.titlePage.has_value()) << name;
      // Dumping and parsing again turns the title page into the same JSON type as the expected
      // value, whose objects compare without regard to key order.
      EXPECT_EQ(nlohmann::json::parse(titlePageToJson(*read.titlePage).dump()), expected["titlePage"]) << name;
    } else {
      EXPECT_FALSE(read.titlePage.has_value()) << name;
    }
    // A case without a "report" key demands an empty report, so any new message from the reader
    // has to be written into the expected file of each case that triggers it.
    EXPECT_EQ(nlohmann::json(read.report), expected.value("report", nlohmann::json::array())) << name;
  }
}

// Uses the syntax files as input for the writer too: read, write, read again, and compare the two
// readings. The written text itself may differ from the source file, for instance in which forcing
// marks it uses, so it is printed only to explain a failure.
TEST(FountainReader, WrittenSyntaxCasesReadBackTheSame) {
  for (const fs::path& file : testFiles(testing::sourceDir() / "fountain" / "testdata" / "syntax")) {
    const fountain::FountainImport read = fountain::readFountainScript(testing::readFile(file));
    NoteContents notes;
    // The document holds just a note's id on its comment run; the text lives in the separate notes
    // list. The writer needs this map from id to content to put the [[...]] back.
    for (const ScriptNote& note : read.notes) notes[note.inlineMarkId] = note.content;
    const std::string written = fountain::writeFountain(read.document, read.titlePage.value_or(TitlePage{}), notes);
    const fountain::FountainImport again = fountain::readFountainScript(written);
    EXPECT_EQ(described(again.document, again.notes), described(read.document, read.notes))
        << file.filename() << " written as:\n" << written;
    // No title page and an empty one count as equal here, because an empty TitlePage writes no
    // title block and so reads back as absent.
    EXPECT_EQ(again.titlePage.value_or(TitlePage{}), read.titlePage.value_or(TitlePage{})) << file.filename();
  }
}

TEST(FountainLineReader, ReadsEveryTestFileAsExpected) {
  const std::vector<fs::path> files = testFiles(testing::sourceDir() / "fountain" / "testdata" / "lines");
  EXPECT_GE(files.size(), 8u) << "line reader test files missing";
  for (const fs::path& file : files) {
    const nlohmann::json expected = expectedFor(file);
    EXPECT_EQ(testing::compact(fountain::readFountainLines(testing::readFile(file))), expected["paragraphs"])
        << file.filename() << ": " << expected["description"].get<std::string>();
  }
}

TEST(FountainImport, ReturnsTheTitlePageNotesAndReport) {
  const ImportOutcome outcome =
      importScript(ImportKind::Fountain, "Title: Probe\n\nMarta tastes it. [[check the salt]]\n\n/* cut */");
  ASSERT_TRUE(outcome.success);
  ASSERT_TRUE(outcome.titlePage.has_value());
  EXPECT_EQ(outcome.titlePage->title, "Probe");
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_EQ(outcome.notes[0].content, "check the salt");
  // The id is generated, so its prefix is checked and then its presence as the commentId of a run
  // in the stored content. That link is what ties the note to its words; a note whose id matched
  // no run would be lost to the text.
  EXPECT_TRUE(outcome.notes[0].inlineMarkId.starts_with("comment-"));
  EXPECT_NE(outcome.content.find("\"commentId\":\"" + outcome.notes[0].inlineMarkId + "\""), std::string::npos);
  EXPECT_EQ(outcome.warnings, (std::vector<std::string>{"1 note kept as a note", "Boneyard left out: \"cut\""}));
  // The line-based reading of the sample script keeps its exact paragraphs.
  const ImportOutcome lines = importScript(ImportKind::FountainLines, "Title: Probe\n\nMarta tastes it. [[check]]");
  // The line that the Fountain kind takes as a title page is an ordinary action paragraph for
  // FountainLines, and it is the one paragraph expected from this input.
  EXPECT_EQ(testing::compact(*document::readDocument(lines.content)),
            nlohmann::json::parse(R"([["action", "Title: Probe"]])"));
}

TEST(FountainReader, KeepsEveryParagraphInTheStoredForm) {
  const ImportOutcome outcome = importScript(ImportKind::Fountain, "INT. HOUSE - DAY\n\nBOB\n**Hi.**");
  ASSERT_TRUE(outcome.success);
  // The comparison is on the exact string, so key order and default values count as well. Bold
  // shows up twice in the last paragraph, as format 1 on the run and as textFormat 1 on the
  // paragraph; the unformatted paragraphs have no textFormat key.
  EXPECT_EQ(outcome.content,
            R"({"root":{"children":[)"
            R"({"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"INT. HOUSE - DAY","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"heading"},)"
            R"({"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"BOB","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"character"},)"
            R"({"children":[{"detail":0,"format":1,"mode":"normal","style":"","text":"Hi.","type":"text","version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"textFormat":1,"scriptType":"dialogue"}],)"
            R"("direction":null,"format":"","indent":0,"type":"root","version":1}})");
}

TEST(FountainReader, ReadsAnyBytes) {
  // Invalid UTF-8 is read as U+FFFD, so the stored document is always valid JSON.
  const ImportOutcome outcome = importScript(ImportKind::Fountain, "Caf\xE9 noir\n");
  ASSERT_TRUE(outcome.success);
  // E9 announces a three-byte UTF-8 sequence, but a space follows. Just that byte is replaced, by
  // EF BF BD, and the space after it survives.
  EXPECT_NE(outcome.content.find("Caf\xEF\xBF\xBD noir"), std::string::npos);
  EXPECT_TRUE(document::readDocument(outcome.content).success());
}

// The extension is compared without regard to case, and each kind accepts its own extension alone:
// even plain text in a .txt file is refused for Fountain.
TEST(FountainImport, ChecksTheFileName) {
  const struct {
    ImportKind kind;
    const char* name;
    const char* error;  // empty when accepted
  } cases[] = {
      {ImportKind::Fountain, "Night Shift.fountain", ""},
      {ImportKind::Fountain, "NIGHT.FOUNTAIN", ""},
      {ImportKind::Fountain, "night.txt", "Invalid file type. Please select a .fountain file."},
      {ImportKind::Fountain, "night.fdx", "Invalid file type. Please select a .fountain file."},
      {ImportKind::Fdx, "night.FDX", ""},
      {ImportKind::Fdx, "night.fountain", "Invalid file type. Please select a .fdx file."},
  };
  for (const auto& c : cases) {
    const Status checked = checkImportFileName(c.kind, c.name);
    EXPECT_EQ(checked.success() ? "" : checked.error(), c.error) << c.name;
  }
  // The content would import without trouble, so the refusal comes from the name alone. The
  // imports in the tests above pass no name and are not held to this check.
  const ImportOutcome refused = importScript(ImportKind::Fountain, "INT. HOUSE", std::string_view("night.txt"));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.error, "Invalid file type. Please select a .fountain file.");
}

// Sections and synopses are both level 1 outline blocks here, and the text tells them apart: "#
// ACT ONE" is written as it stands, while "The setup." is written as "= The setup.".
document::Block outline(std::string_view text) {
  document::Block block = document::makeOutline(1);
  block.runs.push_back(makeText(text));
  return block;
}

// Run formats are sums of bits: 1 is bold, 2 italic, 8 underline. So 3 is written as ***both***, 9
// (8 + 1) as _**under bold**_, and 10 (8 + 2) is underlined italic.
document::Block formatted(std::string_view type, std::vector<document::Run> runs) {
  document::Block block = makeScriptParagraph(type);
  block.runs = std::move(runs);
  return block;
}

TEST(FountainWriter, WritesTitleBlockElementsAndSeparators) {
  struct Case {
    const char* name;
    std::vector<document::Block> blocks;
    TitlePage titlePage;
    std::string expected;
  };
  // Fields are set by position, with the author second and the credit third, whereas the file puts
  // Credit before Author. The line break in the contact makes it a block of lines indented by
  // three spaces; a one-line contact stays on the key's own line.
  TitlePage full{"Night Shift", "Ada Lane", "Written by", "a true story", "May 2026", "(c) 2026 Ada Lane",
                 "12 Harbour Road\nada@example.com"};
  // A cue, its parentheticals and its speech are joined by single line breaks, and other
  // paragraphs by an empty line, because an empty line ends a speech in Fountain. Lowercase
  // headings and cues need their forcing marks "." and "@" to keep their type. Blank paragraphs
  // leave no trace, not even a separator. "BANG" needs no mark since an empty line follows it, so
  // it cannot be read as a cue.
  const Case cases[] = {
      {"a whole script",
       {outline("# ACT ONE"), makeScriptParagraph(element::HEADING, "int. diner - night"),
         makeScriptParagraph(element::ACTION, "Rain."), makeScriptParagraph(element::ACTION, "More rain."),
         makeScriptParagraph(element::CHARACTER, "mary"), makeScriptParagraph(element::PARENTHETICAL, "beat"),
         makeScriptParagraph(element::DIALOGUE, "Hello."), makeScriptParagraph(element::PARENTHETICAL, "(beat)"),
         makeScriptParagraph(element::DIALOGUE, "Again."), makeScriptParagraph(element::ACTION, "She goes."),
         makeScriptParagraph(element::TRANSITION, "CUT TO:"), makeScriptParagraph(element::SUBHEADING, "later"),
         makeScriptParagraph("shot", "A custom element.")},
       full,
       "Title: Night Shift\nCredit: Written by\nAuthor: Ada Lane\nSource: a true story\nDraft date: May 2026\n"
       "Copyright: (c) 2026 Ada Lane\nContact:\n   12 Harbour Road\n   ada@example.com\n\n"
       "# ACT ONE\n\n.int. diner - night\n\nRain.\n\nMore rain.\n\n@mary\n(beat)\nHello.\n(beat)\nAgain.\n\n"
       "She goes.\n\n> CUT TO:\n\n.later\n\nA custom element."},
      {"empty paragraphs and no title page",
       {makeScriptParagraph(element::ACTION), makeScriptParagraph(element::HEADING, "  ")},
       {},
       ""},
      {"an action line in capitals before more action",
       {outline("# ACT ONE"), makeScriptParagraph(element::ACTION, "BANG"),
        makeScriptParagraph(element::ACTION, "The door flies open."), makeScriptParagraph(element::ACTION, "Quiet.")},
       {},
       "# ACT ONE\n\nBANG\n\nThe door flies open.\n\nQuiet."},
      {"a single-line contact and no content", {}, TitlePage{"", "", "", "", "", "", "ada@example.com"},
       "Contact: ada@example.com\n\n"},
      {"emphasis, comment runs, tabs, line breaks and page breaks",
       {formatted(element::ACTION,
                   {makeText("Plain "), makeText("both", 3), makeText(" "), makeText("under bold", 9),
                    document::makeComment("noted", "comment-1"), document::makeTab(), makeText("x", 2)}),
         document::makePageBreak(),
         formatted(element::DIALOGUE, {makeText("Line one"), document::makeLinebreak(), makeText("line two")})},
       {},
       "Plain ***both*** _**under bold**_noted\t*x*\n\n===\n\nLine one\nline two"},
  };
  for (const Case& c : cases) {
    // No note contents are passed, so the comment run "noted" is written as plain words without a
    // [[...]] after it.
    EXPECT_EQ(fountain::writeFountain(testing::documentOf(c.blocks), c.titlePage), c.expected) << c.name;
  }
}

TEST(FountainWriter, EscapesWhatTheReaderWouldTakeAsSyntax) {
  struct Case {
    const char* name;
    std::vector<document::Block> blocks;
    std::string expected;
  };
  const auto action = [](std::string_view text) { return makeScriptParagraph(element::ACTION, text); };
  const Case cases[] = {
      {"a bold run ending in a slash", {formatted(element::ACTION, {makeText("path/", 1), makeText("next")})},
       "**path\\/**next"},
      {"an action opening with >", {action(">not a transition")}, "!>not a transition"},
      {"an action that is ><", {action("><")}, "!><"},
      {"an action like a heading", {action("INT. is where it starts")}, "!INT. is where it starts"},
      {"an action in capitals with a line after it",
       {formatted(element::ACTION, {makeText("BOB"), document::makeLinebreak(), makeText("waits.")})}, "!BOB\nwaits."},
      {"an action like a title key at the start", {action("Title: of the book")}, "!Title: of the book"},
      {"an action opening with !", {action("!bang")}, "!!bang"},
      {"note and boneyard marks in text", {action("a [[b]] c /* d */ e")}, "a \\[[b\\]] c /\\* d \\*/ e"},
      {"marks and backslashes", {action("snake_case *star* back\\slash")}, "snake\\_case \\*star\\* back\\\\slash"},
      {"a heading opening with a full stop and ending with #", {makeScriptParagraph(element::HEADING, ".hidden #2")},
       ".\\.hidden #2"},
      {"a transition ending with <", {makeScriptParagraph(element::TRANSITION, "BACK <")}, "> BACK \\<"},
      {"a cue ending with ^ and speech like a parenthetical",
       {makeScriptParagraph(element::CHARACTER, "ROCK ^"), makeScriptParagraph(element::DIALOGUE, "(all of it)")},
       "@ROCK \\^\n\\(all of it)"},
      {"an empty line inside dialogue",
       {makeScriptParagraph(element::CHARACTER, "ANN"),
        formatted(element::DIALOGUE, {makeText("One."), document::makeLinebreak(), document::makeLinebreak(),
                                      makeText("Two.")})},
       "@ANN\nOne.\n  \nTwo."},
  };
  for (const Case& c : cases) {
    const document::Document original = testing::documentOf(c.blocks);
    const std::string file = fountain::writeFountain(original, {});
    EXPECT_EQ(file, c.expected) << c.name;
    // The exact text alone would not show that the escapes are right; reading it back must also
    // remove each of them and restore the same types, text and formats.
    EXPECT_EQ(testing::compact(fountain::readFountain(file)), testing::compact(original)) << c.name << ": " << file;
  }
}

TEST(FountainWriter, WritesNotesSectionsDualDialogueAndPageBreaksBack) {
  document::Block noted = makeScriptParagraph(element::ACTION);
  noted.runs = {document::makeComment("Marta tastes it.", "comment-a")};
  document::Block steel = makeScriptParagraph(element::CHARACTER, "STEEL");
  // The mark belongs on the second of the two cues, and it is this cue that is written with the
  // trailing "^".
  addMark(steel, kDualDialogueMark);
  document::Block synopsis = outline("The setup.");
  const document::Document original = testing::documentOf(
      {outline("# ACT ONE"), synopsis, noted, document::makePageBreak(), makeScriptParagraph(element::CHARACTER, "BRICK"),
       makeScriptParagraph(element::DIALOGUE, "Screw it."), steel, makeScriptParagraph(element::DIALOGUE, "Screw it.")});
  // The note content holds the two things that could end it early: an empty line, written as two
  // spaces, and "]]", written as \]\] ahead of the real closing brackets.
  const std::string file = fountain::writeFountain(original, {}, {{"comment-a", "check\n\nthe salt ]]"}});
  EXPECT_EQ(file,
            "# ACT ONE\n\n= The setup.\n\nMarta tastes it. [[check\n  \nthe salt \\]\\]]]\n\n===\n\n@BRICK\nScrew it.\n\n"
            "@STEEL ^\nScrew it.");
  const fountain::FountainImport read = fountain::readFountainScript(file);
  EXPECT_EQ(testing::compact(read.document), testing::compact(original));
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_EQ(read.notes[0].content, "check\n\nthe salt ]]");
  // compact() leaves the dual mark out, so the comparison above would pass without it. Index 6 is
  // STEEL: section, synopsis, noted action, page break, BRICK and his speech take 0 to 5.
  EXPECT_TRUE(hasMark(read.document.blocks[6], kDualDialogueMark));
}

TEST(FountainWriter, WrittenFileReadsBackWithTypesAndFormats) {
  const document::Document original = testing::documentOf({
      makeScriptParagraph(element::HEADING, "EXT. PIER - DAWN"),
      formatted(element::ACTION, {makeText("Gulls "), makeText("scream", 1), makeText(". "), makeText("Loud", 10)}),
      makeScriptParagraph(element::CHARACTER, "OLD SAILOR (V.O.)"),
      makeScriptParagraph(element::PARENTHETICAL, "(hoarse)"),
      makeScriptParagraph(element::DIALOGUE, "They always come back."),
      makeScriptParagraph(element::TRANSITION, "FADE OUT."),
  });
  const document::Document read = fountain::readFountain(fountain::writeFountain(original, {}));
  EXPECT_EQ(testing::compact(read), testing::compact(original));
}

// The parentheses have to stay outside the emphasis marks, because a line starting with "*" would
// not be recognised as a parenthetical. The padded case shows the steps: " (", "sotto voce" and ")
// ", all format 9, lose the outer spaces and the formatted parentheses, and plain ones are put
// around what is left. The result reads back with format 0 on the parentheses, so it is compared
// with its own expected value and not with the original.
TEST(FountainWriter, FormattedParentheticalsKeepOneParenthesisPairAndTheirFormat) {
  struct Case {
    const char* name;
    std::vector<document::Run> runs;
    std::string line;      // the parenthetical's line in the file
    const char* back;      // the parenthetical read back, as compact() spells it
  };
  const Case cases[] = {
      {"all italic", {makeText("(whispering)", 2)}, "(*whispering*)",
       R"json(["parenthetical", [["(", 0], ["whispering", 2], [")", 0]]])json"},
      {"italic without parentheses", {makeText("whispering", 2)}, "(*whispering*)",
       R"json(["parenthetical", [["(", 0], ["whispering", 2], [")", 0]]])json"},
      {"bold and underlined, padded", {makeText(" (", 9), makeText("sotto voce", 9), makeText(") ", 9)},
       "(_**sotto voce**_)", R"json(["parenthetical", [["(", 0], ["sotto voce", 9], [")", 0]]])json"},
      {"one formatted word", {makeText("("), makeText("very", 1), makeText(" quietly)")}, "(**very** quietly)",
       R"json(["parenthetical", [["(", 0], ["very", 1], [" quietly)", 0]]])json"},
      {"plain", {makeText("(beat)")}, "(beat)", R"json(["parenthetical", "(beat)"])json"},
  };
  for (const Case& c : cases) {
    // The cue before and the speech after give the parenthetical its context; on its own, a line
    // in parentheses is action in Fountain.
    const document::Document original = testing::documentOf({makeScriptParagraph(element::CHARACTER, "MARY"),
                                                             formatted(element::PARENTHETICAL, c.runs),
                                                             makeScriptParagraph(element::DIALOGUE, "Go.")});
    const std::string file = fountain::writeFountain(original, {});
    EXPECT_EQ(file, "@MARY\n" + c.line + "\nGo.") << c.name;
    const nlohmann::json read = testing::compact(fountain::readFountain(file));
    // This must stop the test on a mismatch, since indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(read.size(), 3u) << c.name;
    EXPECT_EQ(read[1], nlohmann::json::parse(c.back)) << c.name;
  }
}

TEST(FountainExport, NamesTheFileAndRefusesAnUnreadableDocument) {
  const std::string stored = document::writeDocument(testing::documentOf({makeScriptParagraph(element::ACTION, "Rain.")}));
  // The suffix is recognised in lowercase only, so "draft.FOUNTAIN" gets a second one. A title
  // that is empty, blank or nothing but the suffix becomes "Untitled". Slashes, backslashes and
  // control characters each turn into one underscore, so the two control bytes after "Bell" give
  // two, while colons, dots and spaces stay.
  const auto cases = {std::pair{"Night Shift", "Night Shift.fountain"}, {"draft.fountain", "draft.fountain"},
                      {"draft.FOUNTAIN", "draft.FOUNTAIN.fountain"}, {"", "Untitled.fountain"},
                      {"   ", "Untitled.fountain"}, {".fountain", "Untitled.fountain"},
                      {"Act 1/2: Night\tShift", "Act 1_2: Night_Shift.fountain"},
                      {"..\\..\\etc", ".._.._etc.fountain"}, {"Bell\x07\x7f", "Bell__.fountain"}};
  for (const auto& [title, name] : cases) {
    const Result<ExportedFile> file = exportFountainFile(stored, title, {});
    ASSERT_TRUE(file.success());
    EXPECT_EQ(file->fileName, name);
    EXPECT_EQ(file->mediaType, "text/plain;charset=utf-8");
    // The title names the file and nothing more: with an empty title page the bytes are the same
    // for every title.
    EXPECT_EQ(file->bytes, "Rain.");
  }
  // Unreadable stored content comes back as a failed result with a fixed message, not as an
  // exception or an empty file.
  const Result<ExportedFile> broken = exportFountainFile("{not json", "x", {});
  ASSERT_FALSE(broken.success());
  EXPECT_EQ(broken.error(), "Failed to convert script to Fountain format");
}

}  // namespace
}  // namespace varlune::interchange
