// The Final Draft reader against small files with their expected paragraphs and warnings, its refusals with their
// exact messages, and the writer's file spelled out in full.
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fdx/FdxWriter.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include "engine/interchange/ParagraphMarks.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

namespace varlune::interchange {
namespace {

using document::makeScriptParagraph;
namespace element = document::element;
namespace fs = std::filesystem;

// Driven by the folder: each .fdx file is read and compared with the JSON file beside it, which
// holds a description, the paragraphs, the warnings and, where needed, the dual cues. A new case
// is a new pair of files, with no change here.
TEST(FdxReader, ReadsEveryTestFileAsExpected) {
  const fs::path folder = testing::sourceDir() / "fdx" / "testdata";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".fdx") continue;
    files++;
    // The expected file shares the stem: "a.fdx" is checked against "a.expected.json".
    fs::path expectedPath = entry.path();
    expectedPath.replace_extension(".expected.json");
    const nlohmann::json expected = nlohmann::json::parse(testing::readFile(expectedPath));
    const auto read = fdx::readFdx(testing::readFile(entry.path()));
    // A refused file is recorded as a failure and skipped, so the other files are still checked
    // and the std::get below does not throw.
    if (const auto* error = std::get_if<fdx::FdxError>(&read)) {
      ADD_FAILURE() << entry.path().filename() << " refused: " << error->message;
      continue;
    }
    const auto& imported = std::get<fdx::FdxImport>(read);
    const std::string what = entry.path().filename().string() + ": " + expected["description"].get<std::string>();
    EXPECT_EQ(testing::compact(imported.document), expected["paragraphs"]) << what;
    EXPECT_EQ(nlohmann::json(imported.warnings), expected["warnings"]) << what;
    // Collects the indices of the blocks that carry the dual-dialogue mark. An expected file
    // without a "dual" entry stands for an empty list, so a stray mark fails there too.
    nlohmann::json dual = nlohmann::json::array();
    for (std::size_t i = 0; i < imported.document.blocks.size(); i++) {
      if (hasMark(imported.document.blocks[i], kDualDialogueMark)) dual.push_back(i);
    }
    EXPECT_EQ(dual, expected.value("dual", nlohmann::json::array())) << what;
  }
  // Without this floor an empty folder would pass, since the loop would have nothing to compare.
  EXPECT_GE(files, 4) << "test files missing from " << folder;
}

// Puts markup inside a well-formed FinalDraft and Content. The content goes in unescaped, so a
// caller passes finished XML and can also pass broken references on purpose.
std::string wrap(const std::string& content) {
  return "<?xml version=\"1.0\"?>\n<FinalDraft DocumentType=\"Script\" Version=\"1\"><Content>" + content +
         "</Content></FinalDraft>";
}

// Walks the refusals from the outside in: no content, no XML, the wrong root, no Content, no
// Paragraph, and paragraphs that yield nothing. Validation errors come with an empty code, parse
// errors with a code of their own. In the last case one paragraph has a type but blank text and
// the other has text but no type, so neither counts; that is a different refusal from having no
// Paragraph element at all.
TEST(FdxReader, RefusesBadFilesWithTheirMessages) {
  const struct {
    const char* name;
    std::string text;
    const char* errorName;
    const char* code;
    const char* message;  // a prefix for parser messages
  } cases[] = {
      {"empty", "", "FDXValidationError", "", "Empty file content"},
      {"blank", " \n\t ", "FDXValidationError", "", "Empty file content"},
      {"malformed", "<FinalDraft><Content><Paragraph Type=\"Action\"><Text>x</Paragraph>", "FDXParseError",
       "XML_PARSE_ERROR", "XML parsing error: "},
      {"not XML", "INT. HOUSE - DAY\n\nBob enters.", "FDXParseError", "XML_PARSE_ERROR", "XML parsing error: "},
      {"no FinalDraft", "<Script><Content><Paragraph Type=\"Action\"><Text>x</Text></Paragraph></Content></Script>",
       "FDXValidationError", "", "Invalid FDX file: Missing FinalDraft root element"},
      {"no Content", "<FinalDraft><Body/></FinalDraft>", "FDXValidationError", "",
       "Invalid FDX file: Missing Content section"},
      {"no Paragraph", wrap("<Text>x</Text>"), "FDXValidationError", "",
       "Invalid FDX file: No Paragraph elements found in Content section"},
      {"only empty paragraphs",
       wrap("<Paragraph Type=\"Action\"><Text> </Text></Paragraph><Paragraph><Text>no type</Text></Paragraph>"),
       "FDXParseError", "NO_CONTENT", "No valid content found in FDX file"},
  };
  for (const auto& c : cases) {
    // Goes through importScript instead of readFdx, so that the error's name, code and message are
    // checked as an importing caller receives them.
    const ImportOutcome outcome = importScript(ImportKind::Fdx, c.text, std::string_view("script.fdx"));
    EXPECT_FALSE(outcome.success) << c.name;
    EXPECT_EQ(outcome.errorName, c.errorName) << c.name;
    EXPECT_EQ(outcome.errorCode, c.code) << c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It lets the parser's own detail follow "XML parsing error: " without being pinned down here.
    EXPECT_EQ(outcome.error.rfind(c.message, 0), 0u) << c.name << ": " << outcome.error;
    EXPECT_TRUE(outcome.content.empty()) << c.name;
  }
}

// The cap is 10 * 1024 * 1024 = 10485760 bytes and is itself allowed. One byte more is refused
// although it still rounds to "10.00MB"; 13107200 bytes are exactly 12.5 times 1048576, hence
// "12.50MB".
TEST(FdxReader, ChecksSizeAndNameBeforeParsing) {
  const auto message = [](std::string_view name, std::uintmax_t size) {
    // An accepted file gives no error, which the lambda turns into an empty string so that both
    // outcomes compare as text.
    const auto error = fdx::checkFdxFile(name, size);
    return error ? error->message : std::string();
  };
  EXPECT_EQ(message("script.fdx", 10485760), "");
  EXPECT_EQ(message("script.fdx", 10485761), "File too large (10.00MB). Maximum size is 10MB.");
  EXPECT_EQ(message("script.fdx", 13107200), "File too large (12.50MB). Maximum size is 10MB.");
  // The extension is compared without regard to case.
  EXPECT_EQ(message("SCRIPT.FDX", 100), "");
  EXPECT_EQ(message("script.xml", 100), "Invalid file extension. Please select a .fdx file.");
  // With both the name and the size wrong, the size is reported, which fixes the order of the two
  // checks.
  EXPECT_EQ(message("script.xml", 10485761), "File too large (10.00MB). Maximum size is 10MB.");

  // A file of exactly the cap is parsed; one byte more is refused without parsing (it is not even XML).
  std::string atCap = wrap("<Paragraph Type=\"Action\"><Text>Padding follows.</Text></Paragraph>");
  // The 8 bytes taken off are the comment's "<!--" and "-->", 7 together, and the newline added
  // next. A comment after the root element is legal XML, so the padding changes the size and not
  // the content.
  atCap += "<!--" + std::string(10485760 - atCap.size() - 8, 'x') + "-->";
  atCap += "\n";
  // The boundary check means nothing unless the file is exactly at the cap, so a wrong padding sum
  // stops the test here.
  ASSERT_EQ(atCap.size(), 10485760u);
  const ImportOutcome accepted = importScript(ImportKind::Fdx, atCap, std::string_view("big.fdx"));
  EXPECT_TRUE(accepted.success) << accepted.error;
  const ImportOutcome refused = importScript(ImportKind::Fdx, std::string(10485761, '<'), std::string_view("big.fdx"));
  EXPECT_EQ(refused.error, "File too large (10.00MB). Maximum size is 10MB.");
  EXPECT_EQ(refused.errorName, "FDXValidationError");
}

// Reserves the full length first, so that a hundred thousand appends do not keep moving the
// string.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; i++) out += piece;
  return out;
}

// 100,000 levels (about 700 KB) once crashed the reader, which recursed once per level.
TEST(FdxReader, ReadsDeeplyNestedFilesWithoutRecursion) {
  // Deep enough to exhaust a call stack with one frame per level, yet under the size cap: the
  // largest file here, the nested paragraphs, has about 51 bytes a level, some 5.1 million in all.
  constexpr int kDepth = 100000;
  // "deep" sits at the innermost level and " end" follows after all the inner elements have
  // closed, so the reader must return to the outer Text and go on collecting there.
  const std::string deepText = wrap("<Paragraph Type=\"Action\"><Text>" + repeated("<Text>", kDepth) + "deep" +
                                    repeated("</Text>", kDepth) + " end</Text></Paragraph>");
  // Each Paragraph opens inside the one before it and all close at the end. Every level must still
  // come out as a block of its own, 100,000 in all.
  const std::string deepParagraphs =
      wrap(repeated("<Paragraph Type=\"Action\"><Text>p</Text>", kDepth) + repeated("</Paragraph>", kDepth));
  // Span means nothing to the reader's paragraph types, yet the Text beneath all the levels still
  // belongs to the Dialogue paragraph.
  const std::string deepOther = wrap("<Paragraph Type=\"Dialogue\">" + repeated("<Span>", kDepth) +
                                     "<Text>inside</Text>" + repeated("</Span>", kDepth) + "</Paragraph>");
  const struct {
    const char* name;
    // A reference, so the megabytes are not copied into the table; the strings above must outlive
    // it.
    const std::string& file;
    std::size_t paragraphs;
    std::string lastText;
  } cases[] = {
      {"deep Text", deepText, 1, "deep end"},
      {"deep Paragraph", deepParagraphs, kDepth, "p"},
      {"deep other elements", deepOther, 1, "inside"},
  };
  for (const auto& c : cases) {
    // The path of the command line's convert and of the bridge's import.
    const ImportOutcome outcome = importScript(ImportKind::Fdx, c.file, std::string_view("deep.fdx"));
    ASSERT_TRUE(outcome.success) << c.name << ": " << outcome.error;
    // Read a second time directly, because the blocks are needed here to count them and to look at
    // the last one.
    const auto read = fdx::readFdx(c.file);
    const auto& imported = std::get<fdx::FdxImport>(read);
    ASSERT_EQ(imported.document.blocks.size(), c.paragraphs) << c.name;
    EXPECT_EQ(testing::plainText(imported.document.blocks.back()), c.lastText) << c.name;
  }
}

// Three rules meet here. A well-formed reference to a legal character is replaced by it, one to an
// illegal character vanishes, and anything that is not a well-formed known reference stays as
// typed, such as "AT&T" or "&#12" without its semicolon. Within CDATA nothing is expanded, and
// expansion resumes after it.
TEST(FdxReader, ExpandsReferencesAndDropsOnlyIllegalCharacters) {
  // In the bell case, 1114112 is 0x110000, one past the last Unicode code point, and xD800 is half
  // of a surrogate pair. The twenty-digit number is larger than 64 bits hold, so it must be
  // dropped and not wrap round to some valid character. Hex references are tried with both x and
  // X, and with leading zeros.
  const struct {
    const char* text;  // inside <Text>
    const char* expected;
  } cases[] = {
      {"one&#0;two", "onetwo"},
      {"a&#x0;b&#X00;c&#0000;d", "abcd"},
      {"bell&#7;s &#xFFFE;&#xD800;&#1114112;&#99999999999999999999;end", "bells end"},
      {"&lt;&amp;&gt;&quot;&apos;", "<&>\"'"},
      {"&#65;&#x42;&#X43; &#x1F3AC; caf&#233;", "ABC \xF0\x9F\x8E\xAC caf\xC3\xA9"},
      {"AT&T &unknown; &#; &#x; &#12a; &#12", "AT&T &unknown; &#; &#x; &#12a; &#12"},
      {"<![CDATA[&#0; stays &amp;]]> after&#0;", "&#0; stays &amp; after"},
  };
  for (const auto& c : cases) {
    const auto read = fdx::readFdx(wrap(std::string("<Paragraph Type=\"Action\"><Text>") + c.text +
                                        "</Text></Paragraph>"));
    // Stops the test before std::get would throw on a refusal.
    ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read)) << c.text;
    const auto& imported = std::get<fdx::FdxImport>(read);
    ASSERT_EQ(imported.document.blocks.size(), 1u) << c.text;
    EXPECT_EQ(testing::plainText(imported.document.blocks[0]), c.expected) << c.text;
  }
  // The paragraph type is read through the same expansion.
  const auto typed = fdx::readFdx(wrap("<Paragraph Type=\"Dia&#0;logue\"><Text>Hi.</Text></Paragraph>"));
  // With the zero reference dropped, "Dia&#0;logue" becomes "Dialogue" and is recognized as that
  // type.
  EXPECT_EQ(testing::compact(std::get<fdx::FdxImport>(typed).document), nlohmann::json::parse(R"([["dialogue", "Hi."]])"));
}

TEST(FdxReader, KeepsParagraphsThatStartANewPageAsPageBreaks) {
  // The template starts an act on a new page; a paragraph's own StartsNewPage overrides it; an empty paragraph that
  // starts a page passes the break on to the next one; the first paragraph needs none.
  const std::string file = R"(<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Type="New Act"><Text>COLD OPEN</Text></Paragraph>
    <Paragraph Type="Action"><Text>Rain.</Text></Paragraph>
    <Paragraph Type="New Act"><Text>ACT ONE</Text></Paragraph>
    <Paragraph Type="Action" StartsNewPage="Yes"><Text>Later.</Text></Paragraph>
    <Paragraph Type="Action" StartsNewPage="Yes"><Text></Text></Paragraph>
    <Paragraph Type="Action"><Text>After.</Text></Paragraph>
    <Paragraph Type="New Act" StartsNewPage="No"><Text>ACT TWO</Text></Paragraph>
  </Content>
  <ElementSettings Type="New Act">
    <ParagraphSpec Alignment="Center" LeftIndent="1.50" RightIndent="7.50" SpaceBefore="0" Spacing="1" StartsNewPage="Yes"/>
  </ElementSettings>
  <ElementSettings Type="Action">
    <ParagraphSpec Alignment="Left" LeftIndent="1.50" RightIndent="7.50" SpaceBefore="12" Spacing="1" StartsNewPage="No"/>
  </ElementSettings>
</FinalDraft>)";
  // The ElementSettings stand after Content in this file, so whether a "New Act" starts a page is
  // known only once the paragraphs have gone by. A reader that settled the breaks while passing
  // each paragraph would miss the one before ACT ONE.
  const auto read = fdx::readFdx(file);
  ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read));
  const fdx::FdxImport& imported = std::get<fdx::FdxImport>(read);
  // Reduces a document to one string per block, with "===" for a page break, so that the place of
  // each break shows in a plain comparison.
  const auto shapeOf = [](const document::Document& document) {
    std::vector<std::string> shape;
    for (const document::Block& block : document.blocks) {
      shape.push_back(document::isPageBreak(block) ? "===" : testing::plainText(block));
    }
    return shape;
  };
  // The three breaks have three sources: ACT ONE takes its own from the template, "Later." from
  // its attribute, and "After." inherits it from the empty paragraph, which leaves no block. ACT
  // TWO says "No" against the template and gets none.
  const std::vector<std::string> shape = shapeOf(imported.document);
  EXPECT_EQ(shape, (std::vector<std::string>{"COLD OPEN", "Rain.", "===", "ACT ONE", "===", "Later.", "===", "After.",
                                             "ACT TWO"}));
  // Looks for the one message instead of comparing the whole list, so other warnings do not matter
  // here.
  EXPECT_NE(std::find(imported.warnings.begin(), imported.warnings.end(),
                      "3 page breaks kept where paragraphs start a new page"),
            imported.warnings.end());
  // Written back, each break is the next paragraph's StartsNewPage, and the file reads with the same breaks.
  const auto again = fdx::readFdx(fdx::writeFdx(imported.document, {}));
  ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(again));
  // Compares with the shape of the first reading, so a break that was lost, doubled or moved by
  // the writer would show.
  EXPECT_EQ(shapeOf(std::get<fdx::FdxImport>(again).document), shape);
}

TEST(FdxReader, CutsLongParagraphsAtTenThousandCodeUnits) {
  // 9,999 letters and a character outside the Basic Multilingual Plane (two UTF-16 code units) do not fit.
  const std::string longText = std::string(9999, 'a') + "\xF0\x9F\x8E\xAC" + "tail";
  // The letters fill 9,999 units and the next character needs two, which would make 10,001.
  const auto read = fdx::readFdx(wrap("<Paragraph Type=\"Dialogue\"><Text>" + longText + "</Text></Paragraph>"));
  ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read));
  const auto& imported = std::get<fdx::FdxImport>(read);
  // The character is dropped whole, not cut between its two units, so the text ends one unit short
  // of the limit. The tail goes too, although its first letter alone would have fitted.
  EXPECT_EQ(testing::plainText(imported.document.blocks.at(0)), std::string(9999, 'a'));
  EXPECT_EQ(imported.warnings,
            std::vector<std::string>{"Paragraph text exceeds 10000 characters, truncating. Type: Dialogue"});
}

TEST(FdxWriter, WritesTheFileInItsFixedShape) {
  // One block for each rule of the writer. An outline becomes an Action with "# " before it, a
  // page break turns into StartsNewPage on the next paragraph, a subheading is written as General,
  // and dialogue of spaces alone is left out. The unknown type "shot" falls back to Action, and
  // its control character, which XML forbids, is removed.
  const document::Document script = testing::documentOf({
      makeScriptParagraph(element::HEADING, "INT. BAR - NIGHT"),
      makeScriptParagraph(element::ACTION, "Tom & Jerry's \"bar\" <open>"),
      document::makeOutline(1, "ACT ONE"),
      document::makePageBreak(),
      makeScriptParagraph(element::SUBHEADING, "LATER"),
      makeScriptParagraph(element::CHARACTER, "TOM"),
      makeScriptParagraph(element::PARENTHETICAL, "(dry)"),
      makeScriptParagraph(element::DIALOGUE, "  "),
      makeScriptParagraph(element::TRANSITION, "CUT TO:"),
      makeScriptParagraph("shot", "Odd\x01 type"),
  });
  // Empty fields get no paragraph, but the contact text is cut at its line breaks and keeps its
  // blank line: three Contact paragraphs, the middle one with an empty Text.
  const TitlePage titlePage{"Bar & Grill", "", "Written by", "", "", "", "line one\n\nline three"};
  // Compared as one string, so indentation, blank lines, attribute order and the missing newline
  // at the end are all part of what the writer must keep.
  EXPECT_EQ(fdx::writeFdx(script, titlePage),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<FinalDraft DocumentType=\"Script\" Template=\"Normal\" Version=\"1\">\n"
            "\n"
            "  <TitlePage>\n"
            "\n"
            "    <Paragraph>\n      <Type>Title</Type>\n      <Text>Bar &amp; Grill</Text>\n    </Paragraph>\n"
            "    <Paragraph>\n      <Type>Credit</Type>\n      <Text>Written by</Text>\n    </Paragraph>\n"
            "    <Paragraph>\n      <Type>Contact</Type>\n      <Text>line one</Text>\n    </Paragraph>\n"
            "    <Paragraph>\n      <Type>Contact</Type>\n      <Text></Text>\n    </Paragraph>\n"
            "    <Paragraph>\n      <Type>Contact</Type>\n      <Text>line three</Text>\n    </Paragraph>\n"
            "  </TitlePage>\n"
            "  <Content>\n"
            "\n"
            "    <Paragraph Type=\"Scene Heading\">\n      <Text>INT. BAR - NIGHT</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"Action\">\n      <Text>Tom &amp; Jerry&apos;s &quot;bar&quot; &lt;open&gt;</Text>\n"
            "    </Paragraph>\n"
            "    <Paragraph Type=\"Action\">\n      <Text># ACT ONE</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"General\" StartsNewPage=\"Yes\">\n      <Text>LATER</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"Character\">\n      <Text>TOM</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"Parenthetical\">\n      <Text>(dry)</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"Transition\">\n      <Text>CUT TO:</Text>\n    </Paragraph>\n"
            "    <Paragraph Type=\"Action\">\n      <Text>Odd type</Text>\n    </Paragraph>\n"
            "  </Content>\n"
            "</FinalDraft>");
  // With nothing to write, the TitlePage element disappears while Content stays, without the blank
  // line that otherwise follows its opening tag.
  EXPECT_EQ(fdx::writeFdx({}, {}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<FinalDraft DocumentType=\"Script\" Template=\"Normal\" Version=\"1\">\n"
            "\n"
            "  <Content>\n  </Content>\n"
            "</FinalDraft>");
}

TEST(FdxWriter, WrittenFileReadsBackWithTypesAndText) {
  // Dialogue in three runs with a line break between the texts, and an ampersand and quotes that
  // must be escaped on writing and restored on reading.
  document::Block withBreak = makeScriptParagraph(element::DIALOGUE, "Roses are red,");
  withBreak.runs.push_back(document::makeLinebreak());
  withBreak.runs.push_back(document::makeText("violets & \"blue\"."));
  const document::Document original = testing::documentOf({
      makeScriptParagraph(element::HEADING, "EXT. GARDEN - DAY"),
      makeScriptParagraph(element::CHARACTER, "POET"),
      makeScriptParagraph(element::PARENTHETICAL, "(reciting)"),
      withBreak,
      makeScriptParagraph(element::TRANSITION, "DISSOLVE TO:"),
      makeScriptParagraph(element::SUBHEADING, "ACT TWO"),
  });
  // The title page is filled in on purpose: its Title paragraph must not turn up among the
  // script's paragraphs when the file is read.
  const auto read = fdx::readFdx(fdx::writeFdx(original, TitlePage{"Garden", "", "", "", "", "", ""}));
  ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read));
  nlohmann::json expected = testing::compact(original);
  expected[5][0] = "action";  // a subheading is written as General, which reads as action
  EXPECT_EQ(testing::compact(std::get<fdx::FdxImport>(read).document), expected);
}

TEST(FdxWriter, SpeechesSideBySideGoIntoOneDualDialogueBlock) {
  // The mark goes on the second cue, which says that this speech stands beside the one before it.
  // The first cue, BRICK, carries none.
  document::Block beside = makeScriptParagraph(element::CHARACTER, "STEEL");
  addMark(beside, kDualDialogueMark);
  document::Block unpaired = makeScriptParagraph(element::CHARACTER, "LONE");
  addMark(unpaired, kDualDialogueMark);  // after action, with no speech to stand beside: written as it is
  const document::Document original = testing::documentOf({
      makeScriptParagraph(element::CHARACTER, "BRICK"),
      makeScriptParagraph(element::PARENTHETICAL, "(shouting)"),
      makeScriptParagraph(element::DIALOGUE, "Now!"),
      beside,
      makeScriptParagraph(element::DIALOGUE, "Not yet."),
      makeScriptParagraph(element::ACTION, "They stare."),
      unpaired,
      makeScriptParagraph(element::DIALOGUE, "Alone."),
  });
  const std::string file = fdx::writeFdx(original, {});
  // The block must open before the first speech, though the mark is on the second, so the writer
  // has to know of the pair before it writes BRICK. Its paragraphs are indented four spaces
  // deeper.
  EXPECT_NE(file.find("    <Paragraph Type=\"General\">\n      <DualDialogue>\n"
                      "        <Paragraph Type=\"Character\">\n          <Text>BRICK</Text>\n        </Paragraph>\n"),
            std::string::npos)
      << file;
  // The block closes after the second speech's last paragraph, and the action follows as an
  // ordinary paragraph outside it.
  EXPECT_NE(file.find("          <Text>Not yet.</Text>\n        </Paragraph>\n      </DualDialogue>\n    </Paragraph>\n"
                      "    <Paragraph Type=\"Action\">"),
            std::string::npos)
      << file;
  const auto read = fdx::readFdx(file);
  ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read));
  const document::Document& back = std::get<fdx::FdxImport>(read).document;
  nlohmann::json expected = testing::compact(original);
  EXPECT_EQ(testing::compact(back).size(), expected.size());
  for (std::size_t i = 0; i < back.blocks.size(); i++) {
    EXPECT_EQ(testing::plainText(back.blocks[i]), testing::plainText(original.blocks[i])) << i;
    EXPECT_EQ(back.blocks[i].scriptType, original.blocks[i].scriptType) << i;
    // Index 3 is STEEL, after BRICK, his parenthetical and his line. LONE at index 6 started with
    // the mark too but was written as an ordinary paragraph, so the mark does not come back.
    EXPECT_EQ(hasMark(back.blocks[i], kDualDialogueMark), i == 3) << i << ": only the paired cue speaks beside";
  }
}

TEST(FdxExport, NamesTheFileAndRefusesAnUnreadableDocument) {
  const std::string stored = document::writeDocument(testing::documentOf({makeScriptParagraph(element::ACTION, "Rain.")}));
  const Result<ExportedFile> file = exportFdxFile(stored, "Night Shift", {});
  ASSERT_TRUE(file.success());
  // The extension is added to a bare title, while "draft.fdx" below keeps its name and does not
  // become "draft.fdx.fdx".
  EXPECT_EQ(file->fileName, "Night Shift.fdx");
  EXPECT_EQ(file->mediaType, "application/xml;charset=utf-8");
  EXPECT_EQ(exportFdxFile(stored, "draft.fdx", {})->fileName, "draft.fdx");
  // An unclosed JSON array cannot be read as a document. The caller gets one general message, with
  // no detail from the JSON parser.
  const Result<ExportedFile> broken = exportFdxFile("[1,2", "x", {});
  ASSERT_FALSE(broken.success());
  EXPECT_EQ(broken.error(), "Failed to convert script to FDX format");
}

}  // namespace
}  // namespace varlune::interchange
