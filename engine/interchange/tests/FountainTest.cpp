// The Fountain reader against a folder of small files with their expected paragraphs, and the writer against
// hand-built documents whose files are spelled out in full.
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace varlune::interchange {
namespace {

using document::makeScriptParagraph;
using document::makeText;
namespace element = document::element;
namespace fs = std::filesystem;

TEST(FountainReader, ReadsEveryTestFileAsExpected) {
  const fs::path folder = testing::sourceDir() / "fountain" / "testdata";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".fountain") continue;
    files++;
    fs::path expectedPath = entry.path();
    expectedPath.replace_extension(".expected.json");
    const nlohmann::json expected = nlohmann::json::parse(testing::readFile(expectedPath));
    const document::Document read = fountain::readFountain(testing::readFile(entry.path()));
    EXPECT_EQ(testing::compact(read), expected["paragraphs"])
        << entry.path().filename() << ": " << expected["description"].get<std::string>();
  }
  EXPECT_GE(files, 8) << "test files missing from " << folder;
}

TEST(FountainReader, KeepsEveryParagraphInTheStoredForm) {
  const ImportOutcome outcome = importScript(ImportKind::Fountain, "INT. HOUSE - DAY\n\nBOB\n**Hi.**");
  ASSERT_TRUE(outcome.success);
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
  EXPECT_NE(outcome.content.find("Caf\xEF\xBF\xBD noir"), std::string::npos);
  EXPECT_TRUE(document::readDocument(outcome.content).success());
}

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
  const ImportOutcome refused = importScript(ImportKind::Fountain, "INT. HOUSE", std::string_view("night.txt"));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.error, "Invalid file type. Please select a .fountain file.");
}

document::Block outline(std::string_view text) {
  document::Block block = document::makeOutline(1);
  block.runs.push_back(makeText(text));
  return block;
}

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
  TitlePage full{"Night Shift", "Ada Lane", "Written by", "a true story", "May 2026", "(c) 2026 Ada Lane",
                 "12 Harbour Road\nada@example.com"};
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
       "# ACT ONE\n\n.int. diner - night\nRain.\nMore rain.\n\n@mary\n(beat)\nHello.\n(beat)\nAgain.\n\nShe goes."
       "\n\n> CUT TO:\n\n.later\nA custom element."},
      {"empty paragraphs and no title page",
       {makeScriptParagraph(element::ACTION), makeScriptParagraph(element::HEADING, "  ")},
       {},
       ""},
      {"an action line in capitals before more action",
       {outline("# ACT ONE"), makeScriptParagraph(element::ACTION, "BANG"),
        makeScriptParagraph(element::ACTION, "The door flies open."), makeScriptParagraph(element::ACTION, "Quiet.")},
       {},
       "# ACT ONE\n\nBANG\n\nThe door flies open.\nQuiet."},
      {"a single-line contact and no content", {}, TitlePage{"", "", "", "", "", "", "ada@example.com"},
       "Contact: ada@example.com\n\n"},
      {"emphasis, comment runs, tabs, line breaks and page breaks",
       {formatted(element::ACTION,
                   {makeText("Plain "), makeText("both", 3), makeText(" "), makeText("under bold", 9),
                    document::makeComment("noted", "comment-1"), document::makeTab(), makeText("x", 2)}),
         document::makePageBreak(),
         formatted(element::DIALOGUE, {makeText("Line one"), document::makeLinebreak(), makeText("line two")})},
       {},
       "Plain ***both*** _**under bold**_noted\t*x*\nLine one\nline two"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fountain::writeFountain(testing::documentOf(c.blocks), c.titlePage), c.expected) << c.name;
  }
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
    const document::Document original = testing::documentOf({makeScriptParagraph(element::CHARACTER, "MARY"),
                                                             formatted(element::PARENTHETICAL, c.runs),
                                                             makeScriptParagraph(element::DIALOGUE, "Go.")});
    const std::string file = fountain::writeFountain(original, {});
    EXPECT_EQ(file, "@MARY\n" + c.line + "\nGo.") << c.name;
    const nlohmann::json read = testing::compact(fountain::readFountain(file));
    ASSERT_EQ(read.size(), 3u) << c.name;
    EXPECT_EQ(read[1], nlohmann::json::parse(c.back)) << c.name;
  }
}

TEST(FountainExport, NamesTheFileAndRefusesAnUnreadableDocument) {
  const std::string stored = document::writeDocument(testing::documentOf({makeScriptParagraph(element::ACTION, "Rain.")}));
  const auto cases = {std::pair{"Night Shift", "Night Shift.fountain"}, {"draft.fountain", "draft.fountain"},
                      {"draft.FOUNTAIN", "draft.FOUNTAIN.fountain"}};
  for (const auto& [title, name] : cases) {
    const Result<ExportedFile> file = exportFountainFile(stored, title, {});
    ASSERT_TRUE(file.success());
    EXPECT_EQ(file->fileName, name);
    EXPECT_EQ(file->mediaType, "text/plain;charset=utf-8");
    EXPECT_EQ(file->bytes, "Rain.");
  }
  const Result<ExportedFile> broken = exportFountainFile("{not json", "x", {});
  ASSERT_FALSE(broken.success());
  EXPECT_EQ(broken.error(), "Failed to convert script to Fountain format");
}

}  // namespace
}  // namespace varlune::interchange
