// The PDF export read back with poppler's tools: pdftotext -bbox for the exact position of every word,
// pdftotext -layout for the columns, pdffonts for the embedded faces.
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/pdf/FontFaces.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace varlune::interchange {
namespace {

using document::makeScriptParagraph;
namespace element = document::element;
namespace fs = std::filesystem;

struct Word {
  int page = 0;  // from 1, title page included
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::temporaryFolder("pdf"); }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path save(const std::string& bytes, const std::string& name = "out.pdf") {
    const fs::path path = folder_ / name;
    testing::writeFile(path, bytes);
    return path;
  }

  static std::vector<Word> words(const fs::path& pdf) {
    const std::string html = testing::run("pdftotext -bbox '" + pdf.string() + "' -");
    std::vector<Word> out;
    const std::regex pattern(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      if (m.str(0) == "<page ") {
        page++;
        continue;
      }
      out.push_back(Word{page, std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4)),
                         m.str(5)});
    }
    return out;
  }

  static const Word& find(const std::vector<Word>& all, const std::string& text, int page) {
    for (const Word& word : all) {
      if (word.text == text && word.page == page) return word;
    }
    ADD_FAILURE() << "no word '" << text << "' on page " << page;
    static const Word none;
    return none;
  }

  static int pageCount(const fs::path& pdf) {
    const std::string info = testing::run("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m.str(1)) : -1;
  }

  fs::path folder_;
};

std::string script() {
  document::Block bold = makeScriptParagraph(element::ACTION);
  bold.runs = {document::makeText("Loud", 1), document::makeText(" and the rest plain.")};
  document::Block underlined = makeScriptParagraph(element::ACTION);
  underlined.runs = {document::makeText("Marked", 8), document::makeText(" text.")};
  document::Block italic = makeScriptParagraph(element::ACTION);
  italic.runs = {document::makeText("Slanted", 3)};
  document::Block italicOnly = makeScriptParagraph(element::ACTION);
  italicOnly.runs = {document::makeText("Leaning", 2)};
  document::Document document = testing::documentOf({
      document::makeOutline(1, "ACT ONE"),
      makeScriptParagraph(element::HEADING, "int. diner - night"),
      makeScriptParagraph(element::ACTION, "Rain."),
      makeScriptParagraph(element::CHARACTER, "MARY"),
      makeScriptParagraph(element::PARENTHETICAL, "(quietly)"),
      makeScriptParagraph(element::DIALOGUE, "Hello."),
      makeScriptParagraph(element::TRANSITION, "CUT TO:"),
      bold, underlined, italic, italicOnly,
  });
  // Enough one-line action paragraphs to reach a second page.
  for (int i = 0; i < 40; i++) document.blocks.push_back(makeScriptParagraph(element::ACTION, "Filler."));
  return document::writeDocument(document);
}

TEST_F(PdfTest, PrintsEveryElementAtItsPositionInItsFace) {
  const TitlePage titlePage{"Night Shift", "Ada Lane", "Written by", "", "", "", ""};
  const Result<ExportedFile> file = exportPdfFile(script(), "Night Shift", titlePage);
  ASSERT_TRUE(file.success()) << file.error();
  EXPECT_EQ(file->fileName, "Night Shift.pdf");
  EXPECT_EQ(file->mediaType, "application/pdf");
  const fs::path pdf = save(file->bytes);
  EXPECT_EQ(pageCount(pdf), 3);  // the title page and two script pages

  const std::vector<Word> all = words(pdf);
  // Script page 1 is the second sheet. Stored case is printed as stored.
  const Word& heading = find(all, "int.", 2);
  const double ascent = 72 - heading.yMin;  // from the top of a word's box to its baseline
  const auto baseline = [&](const Word& word) { return word.yMin + ascent; };
  const struct {
    const char* text;
    double x;
    double y;
  } expected[] = {
      {"int.", 108, 72},     {"Rain.", 108, 90},    {"MARY", 252, 108},   {"(quietly)", 216, 120},
      {"Hello.", 180, 132},  {"CUT", 396, 150},     {"Loud", 108, 168},   {"Marked", 108, 186},
      {"Slanted", 108, 204}, {"Leaning", 108, 222},
  };
  for (const auto& e : expected) {
    const Word& word = find(all, e.text, 2);
    EXPECT_NEAR(word.xMin, e.x, 0.05) << e.text;
    EXPECT_NEAR(baseline(word), e.y, 0.05) << e.text;
    // Every glyph advances 7.2 pt.
    EXPECT_NEAR(word.xMax - word.xMin, 7.2 * static_cast<double>(std::string(e.text).size()), 0.05) << e.text;
  }
  for (const Word& word : all) EXPECT_NE(word.text, "ACT") << "outline paragraphs are not printed";

  // Page 1 carries no number; page 2 shows "2." ending at 540 pt on the baseline 48 pt.
  const Word& number = find(all, "2.", 3);
  EXPECT_NEAR(number.xMax, 540, 0.05);
  EXPECT_NEAR(baseline(number), 48, 0.05);
  for (const Word& word : all) EXPECT_FALSE(word.page == 2 && word.text == "1.");

  // The title page: the title upper-cased and centred, the credit and the author below it.
  const Word& title = find(all, "NIGHT", 1);
  const Word& shift = find(all, "SHIFT", 1);
  EXPECT_NEAR((title.xMin + shift.xMax) / 2, 306, 0.05);
  EXPECT_NEAR(baseline(find(all, "Written", 1)), 325.2, 0.05);
  EXPECT_NEAR(baseline(find(all, "Ada", 1)), 349.2, 0.05);

  const std::string fonts = testing::run("pdffonts '" + pdf.string() + "'");
  for (const char* face : {"JetBrainsMono-Regular", "JetBrainsMono-Bold", "JetBrainsMono-BoldItalic",
                           "JetBrainsMono-Italic"}) {
    EXPECT_TRUE(std::regex_search(fonts, std::regex(std::string("[A-Z]{6}\\+") + face + " +[A-Za-z ]*TrueType.* yes")))
        << face << " not embedded:\n"
        << fonts;
  }
}

TEST_F(PdfTest, LayoutTextShowsTheColumnsOfTheElements) {
  const Result<ExportedFile> file = exportPdfFile(script(), "x", std::nullopt);
  ASSERT_TRUE(file.success()) << file.error();
  const fs::path pdf = save(file->bytes);
  EXPECT_EQ(pageCount(pdf), 2) << "no title page without a title";
  // With a fixed pitch of 7.2 pt, column = x / 7.2: 108 pt is column 15, 252 pt column 35, ...
  const std::string text = testing::run("pdftotext -layout -fixed 7.2 -f 1 -l 1 '" + pdf.string() + "' -");
  const auto column = [&](const std::string& word) {
    const std::size_t at = text.find(word);
    if (at == std::string::npos) return std::string::npos;
    const std::size_t lineStart = text.rfind('\n', at);
    return at - (lineStart == std::string::npos ? 0 : lineStart + 1);
  };
  EXPECT_EQ(column("int. diner - night"), 15u) << text;
  EXPECT_EQ(column("Rain."), 15u);
  EXPECT_EQ(column("MARY"), 35u);
  EXPECT_EQ(column("(quietly)"), 30u);
  EXPECT_EQ(column("Hello."), 25u);
  EXPECT_EQ(column("CUT TO:"), 55u);
  EXPECT_NE(text.find("Loud and the rest plain."), std::string::npos);
}

TEST_F(PdfTest, PrintsTheTitlePageFieldsWhereTheyBelong) {
  const struct {
    const char* name;
    TitlePage page;
    std::vector<std::tuple<const char*, double, double, char>> words;  // text, x, baseline, l/c/r alignment
  } cases[] = {
      {"author without a credit", {"T", "Ada", "", "", "", "", ""}, {{"Ada", 306, 325.2, 'c'}}},
      {"credit, author and source", {"T", "Ada", "By", "Novel", "", "", ""},
       {{"By", 306, 325.2, 'c'}, {"Ada", 306, 349.2, 'c'}, {"Novel", 306, 385.2, 'c'}}},
      {"contact, draft date and copyright", {"T", "", "", "", "Draft3", "Copy2026", "Line1\nLine2\nLine3"},
       {{"Line1", 108, 648, 'l'}, {"Line2", 108, 660, 'l'}, {"Line3", 108, 672, 'l'}, {"Draft3", 540, 648, 'r'},
        {"Copy2026", 540, 660, 'r'}}},
      {"copyright without a draft date", {"T", "", "", "", "", "Copy2026", ""}, {{"Copy2026", 540, 648, 'r'}}},
  };
  const std::string stored = document::writeDocument(testing::documentOf({makeScriptParagraph(element::ACTION, "Body.")}));
  for (const auto& c : cases) {
    const Result<ExportedFile> file = exportPdfFile(stored, "x", c.page);
    ASSERT_TRUE(file.success()) << file.error();
    const std::vector<Word> all = words(save(file->bytes));
    const double ascent = 72 - find(all, "Body.", 2).yMin;
    for (const auto& [text, x, y, align] : c.words) {
      const Word& word = find(all, text, 1);
      const double at = align == 'l' ? word.xMin : align == 'r' ? word.xMax : (word.xMin + word.xMax) / 2;
      EXPECT_NEAR(at, x, 0.05) << c.name << ": " << text;
      EXPECT_NEAR(word.yMin + ascent, y, 0.05) << c.name << ": " << text;
    }
  }
}

TEST_F(PdfTest, CentredActionIsPrintedCentredUnderBothRules) {
  document::Block centred = makeScriptParagraph(element::ACTION, "THE END");
  centred.format = "center";
  document::Block centredCue = makeScriptParagraph(element::CHARACTER, "MARY");
  centredCue.format = "center";  // only action is centred; a cue keeps its column
  const document::Document document =
      testing::documentOf({makeScriptParagraph(element::ACTION, "Fade."), centred, centredCue});
  for (const bool industry : {false, true}) {
    const Result<std::string> bytes =
        pdf::writePdf(document, std::nullopt, "centred", PrintOptions{industry, Paper::Letter, false});
    ASSERT_TRUE(bytes.success()) << bytes.error();
    const std::vector<Word> all = words(save(*bytes, industry ? "industry.pdf" : "standard.pdf"));
    const Word& the = find(all, "THE", 1);
    const Word& end = find(all, "END", 1);
    EXPECT_NEAR((the.xMin + end.xMax) / 2, 324, 0.05) << "centred between 108 and 540 pt";
    EXPECT_NEAR(find(all, "Fade.", 1).xMin, 108, 0.05);
    EXPECT_NEAR(find(all, "MARY", 1).xMin, 252, 0.05);
  }
}

TEST_F(PdfTest, RefusesScriptsWithNothingToPrint) {
  const std::string onlyStructure = document::writeDocument(testing::documentOf(
      {document::makePageBreak(), document::makeOutline(1, "ACT ONE"), document::makePageBreak()}));
  for (const std::string& stored : {onlyStructure, std::string(), std::string("{\"root\":")}) {
    const Result<ExportedFile> file = exportPdfFile(stored, "x", TitlePage{"Title", "", "", "", "", "", ""});
    ASSERT_FALSE(file.success());
    EXPECT_EQ(file.error(), "No content to export");
  }
}

TEST_F(PdfTest, TwoExportsInARowBothEmbedTheFaces) {
  for (int i = 0; i < 2; i++) {
    const Result<ExportedFile> file = exportPdfFile(script(), "x", std::nullopt);
    ASSERT_TRUE(file.success());
    const std::string fonts = testing::run("pdffonts '" + save(file->bytes).string() + "'");
    EXPECT_NE(fonts.find("JetBrainsMono-Regular"), std::string::npos) << fonts;
  }
}

TEST_F(PdfTest, PrintsDualDialogueSideBySideOnIndustryPages) {
  document::Block beside = makeScriptParagraph(element::CHARACTER, "BOB");
  addMark(beside, kDualDialogueMark);
  const document::Document document = testing::documentOf({
      makeScriptParagraph(element::CHARACTER, "MARY"),
      makeScriptParagraph(element::DIALOGUE, "Hello."),
      beside,
      makeScriptParagraph(element::DIALOGUE, "Not now, Mary, the roast is burning and the guests are at the door."),
      makeScriptParagraph(element::ACTION, "Smoke."),
  });
  const Result<std::string> pdf =
      pdf::writePdf(document, std::nullopt, "dual", PrintOptions{true, Paper::Letter, false});
  ASSERT_TRUE(pdf.success()) << pdf.error();
  const std::vector<Word> all = words(save(*pdf));
  const Word& mary = find(all, "MARY", 1);
  const Word& bob = find(all, "BOB", 1);
  EXPECT_DOUBLE_EQ(bob.yMin, mary.yMin) << "the two cues stand on one line";
  EXPECT_DOUBLE_EQ(mary.xMin, 180);  // inside the left half of the body (108-324 pt)
  EXPECT_DOUBLE_EQ(bob.xMin, 396);   // the same place in the right half
  EXPECT_DOUBLE_EQ(find(all, "Hello.", 1).xMin, 108);
  const Word& answer = find(all, "Not", 1);
  EXPECT_DOUBLE_EQ(answer.xMin, 324);
  EXPECT_DOUBLE_EQ(answer.yMin, find(all, "Hello.", 1).yMin);
  // Bob's speech wraps to three lines of its column; the action follows the taller side after one empty line.
  double lowest = 0;
  for (const Word& word : all) {
    EXPECT_LE(word.xMax, 540.01) << word.text;
    if (word.xMin >= 324 && word.text != "BOB") lowest = std::max(lowest, word.yMin);
  }
  EXPECT_DOUBLE_EQ(lowest, answer.yMin + 2 * 12);
  EXPECT_DOUBLE_EQ(find(all, "Smoke.", 1).yMin, lowest + 2 * 12);
}

TEST_F(PdfTest, BreaksAWordTooLongForTheLineAtTheMargin) {
  const std::string longWord(150, 'x');
  const std::string stored = document::writeDocument(testing::documentOf({
      makeScriptParagraph(element::ACTION, "Before " + longWord + " after."),
      makeScriptParagraph(element::DIALOGUE, std::string(40, 'y')),
  }));
  const Result<ExportedFile> file = exportPdfFile(stored, "x", std::nullopt);
  ASSERT_TRUE(file.success()) << file.error();
  const std::vector<Word> all = words(save(file->bytes));
  std::string printed;
  for (const Word& word : all) {
    EXPECT_LE(word.xMax, 540.05) << word.text << " runs past the right margin";
    printed += word.text;
  }
  // Nothing is lost: the word on three lines of its own (60, 60 and 30 characters), "after." beside its rest.
  EXPECT_EQ(printed, "Before" + longWord + "after." + std::string(40, 'y'));
  EXPECT_EQ(find(all, std::string(60, 'x'), 1).xMin, 108);
  EXPECT_NEAR(find(all, "after.", 1).xMin, 108 + 31 * 7.2, 0.05);
  EXPECT_NEAR(find(all, std::string(35, 'y'), 1).xMax, 180 + 35 * 7.2, 0.05);  // dialogue breaks at 35
  EXPECT_EQ(find(all, std::string(5, 'y'), 1).xMin, 180);
}

// Text the script font has no glyphs for prints through a fallback font found on the system (WenQuanYi or
// Noto CJK, installed by setup), counted as two columns a character, while Latin text stays in JetBrains Mono.
TEST_F(PdfTest, PrintsChineseThroughAFallbackFont) {
  const std::string chinese = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C";  // 你好，世界
  const std::string fc = testing::run("fc-list :charset=4f60 file");
  if (fc.find('/') == std::string::npos) GTEST_SKIP() << "no font with Chinese glyphs is installed (tools/setup)";
  const std::string stored = document::writeDocument(testing::documentOf({
      makeScriptParagraph(element::ACTION, "Mei: " + chinese + " ok"),
      makeScriptParagraph(element::DIALOGUE, chinese + chinese + chinese + chinese),  // 40 columns: two lines
  }));
  const Result<ExportedFile> file = exportPdfFile(stored, "x", std::nullopt);
  ASSERT_TRUE(file.success()) << file.error();
  const fs::path pdf = save(file->bytes);
  const std::string text = testing::run("pdftotext '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Mei: " + chinese + " ok"), std::string::npos) << text;
  // The dialogue line holds 17 wide characters (34 of its 35 columns); the 18th opens the next line.
  EXPECT_NE(text.find(chinese + chinese + chinese + chinese.substr(0, 6) + "\n" + chinese.substr(6) + "\n"),
            std::string::npos) << text;
  // A wide character is counted as two columns but printed at its own width (one em), so the line never
  // reaches further than the columns counted for it.
  const std::vector<Word> all = words(pdf);
  const Word& ok = find(all, "ok", 1);
  EXPECT_GT(ok.xMin, 108 + (5 + 5 + 1) * 7.2);
  EXPECT_LE(ok.xMin, 108 + (5 + 10 + 1) * 7.2 + 0.05);
  for (const Word& word : all) EXPECT_LE(word.xMax, 180 + 35 * 7.2 + 0.05) << word.text;
  const std::string fonts = testing::run("pdffonts '" + pdf.string() + "'");
  EXPECT_NE(fonts.find("JetBrainsMono-Regular"), std::string::npos) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("[A-Z]{6}\\+(?!JetBrains)\\S+"))) << "no fallback face:\n" << fonts;
}

// Texts that the page text must escape or encode in two bytes (parentheses, a backslash, accented letters,
// punctuation beyond ASCII) come back from the PDF as they were written, at their columns, and the file is sound:
// qpdf finds no fault in its structure and poppler draws every page without a complaint about the embedded faces.
TEST_F(PdfTest, PrintsEscapedAndNonAsciiTextInASoundFile) {
  const std::string tricky = "Paren (aside) and back\\slash \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 "
                             "\xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D end";
  document::Block underlined = makeScriptParagraph(element::ACTION);
  underlined.runs = {document::makeText("Under (lined)", 8 | 1)};
  const std::string stored = document::writeDocument(testing::documentOf({
      makeScriptParagraph(element::ACTION, tricky),
      makeScriptParagraph(element::DIALOGUE, "\xC3\x89t\xC3\xA9 \\ (o\xC3\xB9?)"),
      underlined,
  }));
  const TitlePage titlePage{"\xC3\x89t\xC3\xA9 (draft)", "Zo\xC3\xAB", "", "", "", "", ""};
  const Result<ExportedFile> file = exportPdfFile(stored, "x", titlePage);
  ASSERT_TRUE(file.success()) << file.error();
  const fs::path pdf = save(file->bytes);

  const std::string text = testing::run("pdftotext -layout '" + pdf.string() + "' -");
  for (const std::string& expected :
       {tricky, std::string("\xC3\x89t\xC3\xA9 \\ (o\xC3\xB9?)"), std::string("Under (lined)"),
        std::string("\xC3\x89T\xC3\x89 (DRAFT)"), std::string("Zo\xC3\xAB")}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
  }
  // Every character takes one column, whatever its encoding: "end" stands 48 columns after the paragraph's start.
  const std::vector<Word> all = words(pdf);
  EXPECT_NEAR(find(all, "end", 2).xMin, 108 + 48 * 7.2, 0.05);
  EXPECT_NEAR(find(all, "(o\xC3\xB9?)", 2).xMin, 180 + 6 * 7.2, 0.05);

  if (testing::run("command -v qpdf || true").empty()) GTEST_SKIP() << "qpdf is not installed (tools/setup)";
  const std::string check = testing::run("qpdf --check '" + pdf.string() + "' 2>&1 || true");
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  const std::string drawn = testing::run("pdftoppm -r 30 -gray '" + pdf.string() + "' '" +
                                         (folder_ / "page").string() + "' 2>&1 || true");
  EXPECT_EQ(drawn, "") << "poppler complained while drawing the pages";
}

TEST(FontFaces, ReportsAFaceThatCannotBeRead) {
  const Result<pdf::FontFaces> faces = pdf::loadFontFaces("/nonexistent/fonts");
  ASSERT_FALSE(faces.success());
  EXPECT_EQ(faces.error().rfind("Failed to load font: /nonexistent/fonts/JetBrainsMono-Regular.ttf (", 0), 0u)
      << faces.error();
}

}  // namespace
}  // namespace varlune::interchange
