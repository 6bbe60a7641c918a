// The two page models: the printed one (word wrap, cutting, placement on the sheet) and the on-screen estimate
// (character count, manual breaks, page starts).
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/PdfPagination.hpp"
#include "engine/interchange/pagination/PrintInput.hpp"
#include "engine/interchange/pagination/ScreenInput.hpp"
#include "engine/interchange/pagination/ScreenPagination.hpp"
#include "engine/interchange/pagination/WordWrap.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace varlune::interchange {
namespace {

namespace element = document::element;

TEST(WordWrap, FillsLinesGreedily) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"   \t ", 10, {""}},
      {"one two three", 7, {"one two", "three"}},
      {"  one   two\tthree  ", 13, {"one two three"}},
      {"one two three", 13, {"one two three"}},
      {"one two three", 12, {"one two", "three"}},
      // A word wider than the line opens a line and breaks at the margin; its rest takes the next words.
      {"a verylongwordthatdoesnotfit b", 8, {"a", "verylong", "wordthat", "doesnotf", "it b"}},
      {"abcdefgh", 8, {"abcdefgh"}},
      {"abcdefghi", 8, {"abcdefgh", "i"}},
      {"caf\xC3\xA9" "caf\xC3\xA9", 5, {"caf\xC3\xA9" "c", "af\xC3\xA9"}},
      // East Asian wide characters take two columns; one that would straddle the margin opens the next line.
      {"\xE4\xB8\xAD\xE6\x96\x87 ab", 6, {"\xE4\xB8\xAD\xE6\x96\x87", "ab"}},
      {"\xE4\xB8\xAD\xE6\x96\x87 a", 6, {"\xE4\xB8\xAD\xE6\x96\x87 a"}},
      {"a\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 4, {"a\xE4\xB8\xAD", "\xE6\x96\x87\xE5\xAD\x97"}},
      {"caf\xC3\xA9 caf\xC3\xA9", 9, {"caf\xC3\xA9 caf\xC3\xA9"}},  // characters, not bytes
      {"first line\nsecond", 60, {"first line", "second"}},
      {"a\n\nb", 60, {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.text;
}

PrintParagraph paragraph(std::string type, std::string text, bool startsNewPage = false) {
  return PrintParagraph{std::move(type), {{text, 0}}, text, startsNewPage};
}

std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += (i ? " " : "") + std::string("word");
  return text;
}

// Lines that take exactly `lines` lines of an action paragraph (12 four-letter words fill 59 of 60 characters).
std::string actionLines(int lines) { return words(12 * lines); }

TEST(PrintPagination, PlacesLinesWithTheSpacingOfTheirElements) {
  const std::vector<PrintPage> pages = paginateForPrint({
      paragraph("heading", "INT. HOUSE - DAY"),
      paragraph("action", "Bob enters."),
      paragraph("character", "BOB"),
      paragraph("parenthetical", "(tired)"),
      paragraph("dialogue", "Home."),
      paragraph("transition", "CUT TO:"),
      paragraph("shot", "An element the table does not know."),
  });
  ASSERT_EQ(pages.size(), 1u);
  std::vector<double> baselines;
  for (const PrintLine& line : pages[0].lines) baselines.push_back(line.baseline);
  EXPECT_EQ(baselines, (std::vector<double>{72, 90, 108, 120, 132, 150, 162}));
  EXPECT_EQ(pages[0].pageNumber, 1);
  EXPECT_TRUE(pages[0].lines[0].isFirstLineOfParagraph);
}

TEST(PrintPagination, KeepsAHeadingWithTheNextTwoParagraphs) {
  std::vector<PrintParagraph> input(35, paragraph("action", "A short line."));
  input.push_back(paragraph("heading", "EXT. YARD - NIGHT"));
  input.push_back(paragraph("action", "Dark."));
  input.push_back(paragraph("action", "Darker."));
  const std::vector<PrintPage> pages = paginateForPrint(input);
  ASSERT_EQ(pages.size(), 2u);
  // The heading alone would fit (budget 52.5 + 2.5), but not with the two paragraphs it keeps: it opens page 2.
  EXPECT_EQ(pages[0].lines.size(), 35u);
  EXPECT_EQ(pages[1].lines.front().text, "EXT. YARD - NIGHT");
  EXPECT_EQ(pages[1].lines.front().baseline, 72);
}

TEST(PrintPagination, KeepsEveryBaselineInsideTheBody) {
  const struct {
    const char* name;
    std::vector<PrintParagraph> input;
    std::vector<std::size_t> linesPerPage;
  } cases[] = {
      // The budget of 56 units would take 56 one-line dialogue paragraphs; the body holds 55 lines.
      {"a page filled to its budget", std::vector<PrintParagraph>(56, paragraph("dialogue", "Yes.")), {55, 1}},
      // A tall paragraph starts a fresh page and is never split while it fits the body; the paragraph after it
      // still fits the budget (54.5 + 1.5) but not the body, so it moves on.
      {"a paragraph of 54 lines after a short one",
       {paragraph("action", "Short."), paragraph("action", actionLines(54)), paragraph("action", "After.")},
       {1, 54, 1}},
      // Taller than the whole body: it fills pages and continues; the next paragraph follows it.
      {"a paragraph of 70 lines after a short one",
       {paragraph("action", "Short."), paragraph("action", actionLines(70)), paragraph("action", "After.")},
       {1, 55, 16}},
      {"one-line actions", std::vector<PrintParagraph>(40, paragraph("action", "Go.")), {36, 4}},
  };
  for (const auto& c : cases) {
    const std::vector<PrintPage> pages = paginateForPrint(c.input);
    std::vector<std::size_t> counts;
    for (const PrintPage& page : pages) {
      counts.push_back(page.lines.size());
      for (const PrintLine& line : page.lines) {
        EXPECT_GE(line.baseline, 72) << c.name;
        EXPECT_LE(line.baseline, 720) << c.name;
      }
    }
    EXPECT_EQ(counts, c.linesPerPage) << c.name;
  }
}

TEST(PrintPagination, HonoursManualPageBreaksWithoutEmptyPages) {
  document::Document document = testing::documentOf({
      document::makePageBreak(),
      document::makeScriptParagraph(element::ACTION, "First."),
      document::makePageBreak(),
      document::makePageBreak(),
      document::makeOutline(1, "ACT TWO"),
      document::makeScriptParagraph(element::ACTION, "Second."),
      document::makePageBreak(),
  });
  const std::vector<PrintPage> pages = paginateForPrint(printParagraphs(document));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.at(0).text, "First.");
  EXPECT_EQ(pages[1].lines.at(0).text, "Second.");
  EXPECT_EQ(pages[1].pageNumber, 2);
}

TEST(PrintPagination, WrapsEachElementToItsWidth) {
  const struct {
    const char* type;
    std::string text;
    std::size_t lines;
  } cases[] = {
      {"dialogue", "abcdefghijklmnopqrstuvwxyz0123456789", 2},  // one word of 36 characters breaks at 35
      {"dialogue", "abcdefghijklmnopqrstuvwxyz 012345678", 2},  // 36 characters in two words
      {"parenthetical", "(abcdefghij klmnopqrst uvwx)", 1},  // 28 characters
      {"parenthetical", "(abcdefghij klmnopqrst uvwxy)", 2},  // 29 characters
      {"action", "", 1},
      // Cues and transitions wrap where they would leave the page's right edge at 540 pt.
      {"character", "ABCDEFGHIJKLMNOPQRS ABCDEFGHIJKLMNOPQRST", 1},  // 40 characters end at 540 pt
      {"character", "ABCDEFGHIJKLMNOPQRST ABCDEFGHIJKLMNOPQRST", 2},
      {"transition", "SLOW DISSOLVE TO:", 1},
      {"transition", "MATCH CUT TO THE OTHER SIDE:", 2},
  };
  for (const auto& c : cases) {
    const std::vector<PrintPage> pages = paginateForPrint({paragraph(c.type, c.text)});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines.size(), c.lines) << c.type << " " << c.text;
  }
}

TEST(PrintPagination, FormatOfTheFirstSegmentStylesEveryLine) {
  document::Block block = document::makeScriptParagraph(element::ACTION);
  block.runs = {document::makeText("Bold", 9), document::makeText(" " + actionLines(1)), document::makeLinebreak(),
                document::makeComment("commented", "comment-1")};
  const std::vector<PrintParagraph> input = printParagraphs(testing::documentOf({block}));
  ASSERT_EQ(input.size(), 1u);
  const std::vector<PrintPage> pages = paginateForPrint(input);
  ASSERT_EQ(pages.at(0).lines.size(), 3u);
  for (const PrintLine& line : pages[0].lines) EXPECT_EQ(line.format, 9);
  EXPECT_EQ(pages[0].lines[2].text, "commented");
  EXPECT_FALSE(pages[0].lines[1].isFirstLineOfParagraph);
}

// Random scripts against the rules every printed page must keep.
TEST(PrintPagination, KeepsItsInvariantsOnRandomScripts) {
  std::mt19937 random(20260514);
  const char* types[] = {"heading", "subheading", "action", "character", "dialogue", "parenthetical", "transition",
                         "shot"};
  for (int round = 0; round < 200; round++) {
    std::vector<PrintParagraph> input;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; i++) {
      const int length = random() % 20 == 0 ? static_cast<int>(random() % 900) : static_cast<int>(random() % 40);
      input.push_back(paragraph(types[random() % 8], words(length), random() % 50 == 0));
    }
    const std::vector<PrintPage> pages = paginateForPrint(input);
    std::size_t paragraphIndex = 0;
    std::vector<std::string> pending;
    int expectedPage = 1;
    for (const PrintPage& page : pages) {
      ASSERT_EQ(page.pageNumber, expectedPage++);
      ASSERT_FALSE(page.lines.empty());
      double previous = 0;
      for (const PrintLine& line : page.lines) {
        ASSERT_GE(line.baseline, 72);
        ASSERT_LE(line.baseline, 720);
        ASSERT_GT(line.baseline, previous);
        previous = line.baseline;
        if (line.isFirstLineOfParagraph) {
          ASSERT_TRUE(pending.empty()) << "a paragraph lost lines";
          const PrintParagraph& source = input.at(paragraphIndex);
          pending = wrapWords(source.fullText, geometry::printedWrapWidth(source.scriptType));
          std::reverse(pending.begin(), pending.end());
          paragraphIndex++;
        }
        ASSERT_FALSE(pending.empty());
        ASSERT_EQ(line.text, pending.back());
        pending.pop_back();
      }
      // A paragraph is divided only when it is taller than the body (then it fills the page).
      if (!pending.empty()) {
        ASSERT_EQ(page.lines.size(), 55u);
      }
    }
    ASSERT_EQ(paragraphIndex, input.size());
    ASSERT_TRUE(pending.empty());
  }
}

ScreenItem item(std::string key, std::string type, std::string text) {
  return ScreenItem{ScreenItem::Kind::Paragraph, std::move(key), std::move(type), std::move(text)};
}
ScreenItem pageBreak(std::string key) { return ScreenItem{ScreenItem::Kind::PageBreak, std::move(key), {}, {}}; }

// count ideographs (two columns each).
std::string wide(int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += "\xE5\xAD\x97";
  return text;
}

TEST(ScreenPagination, EstimatesHeightsByCharacters) {
  const struct {
    const char* type;
    std::string text;
    double height;
  } cases[] = {
      {"dialogue", std::string(36, 'a'), 3},  // ceil(36 / 35) lines and one line of spacing on screen
      {"dialogue", std::string(35, 'a'), 2},
      {"parenthetical", "(beat)", 2},
      {"action", "", 1.5},
      {"heading", "", 2.5},
      {"action", std::string(121, 'a'), 3.5},
      {"action", "one\n\n  two  ", 3.5},  // a line feed (a line break) starts a line; an empty piece counts one
      {"shot", std::string(56, 'a'), 3},   // an unknown type: one line of spacing, 55 characters a line
      {"dialogue", wide(17), 2},          // 34 columns: one line
      {"dialogue", wide(18), 3},          // 36 columns: two lines, like 36 narrow characters
      {"dialogue", wide(35), 4},          // 17 a line: the 18th would straddle the margin (70 columns, 3 lines)
  };
  for (const auto& c : cases) EXPECT_EQ(screenHeight(c.type, c.text), c.height) << c.type << " " << c.text;
}

TEST(ScreenPagination, FindsPageStarts) {
  const std::vector<ScreenItem> filler(35, item("f", "action", "A short line."));  // 35 x 1.5 = 52.5 units
  const auto with = [&](std::vector<ScreenItem> tail) {
    std::vector<ScreenItem> items = filler;
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
  };
  const struct {
    const char* name;
    std::vector<ScreenItem> items;
    std::vector<std::tuple<std::string, int, bool>> starts;
  } cases[] = {
      {"an empty document", {}, {}},
      {"a page break first", {pageBreak("0"), item("1", "action", "x")}, {{"1", 2, true}}},
      {"two page breaks in a row",
       {item("0", "action", "x"), pageBreak("1"), pageBreak("2"), item("3", "action", "y")},
       {{"3", 3, true}}},
      {"a page break at the end", {item("0", "action", "x"), pageBreak("1")}, {}},
      {"a heading that does not fit with the next two",
       with({item("h", "heading", "INT. X"), item("a", "action", "y"), item("b", "action", "z")}),
       {{"h", 2, false}}},
      {"a paragraph taller than a page, first on its page",
       {item("0", "action", std::string(60 * 60, 'a')), item("1", "action", "after")},
       {{"1", 2, false}}},
      {"a paragraph taller than a page after another",
       {item("0", "action", "x"), item("1", "action", std::string(60 * 60, 'a')), item("2", "action", "y")},
       {{"1", 2, false}, {"2", 3, false}}},
      {"a page break inside the look-ahead window adds nothing",
       with({item("c", "character", "BOB"), pageBreak("p"), item("d", "dialogue", "Hi.")}),
       {{"d", 2, true}}},
  };
  for (const auto& c : cases) {
    std::vector<std::tuple<std::string, int, bool>> starts;
    for (const PageStart& start : paginateOnScreen(c.items)) {
      starts.emplace_back(start.key, start.pageNumber, start.isManualBreak);
    }
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

TEST(ScreenPagination, ReadsTheStoredDocumentWhereOutlinesTakeNoRoom) {
  document::Document document;
  for (int i = 0; i < 40; i++) {
    document.blocks.push_back(document::makeOutline(1 + i % 3, "Outline " + std::to_string(i)));
    document.blocks.push_back(document::makeScriptParagraph(element::ACTION, "A short line."));
  }
  const Result<std::vector<PageStart>> starts = screenPageStarts(document::writeDocument(document));
  ASSERT_TRUE(starts.success());
  // 36 action paragraphs of 1.5 units fill a page (the 37th needs 3 with the one it keeps); outlines add nothing.
  ASSERT_EQ(starts->size(), 1u);
  EXPECT_EQ(starts->at(0).key, "73");
  EXPECT_EQ(starts->at(0).pageNumber, 2);
  EXPECT_FALSE(screenPageStarts("{").success());
}

}  // namespace
}  // namespace varlune::interchange
