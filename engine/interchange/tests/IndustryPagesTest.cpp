// The industry pages: the body of 54 lines, speeches split with (MORE) and (CONT'D), headings kept with what follows
// them, and the page of every element of the shared scripts beside the page Final Draft gave it.
#include "engine/common/Text.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/pagination/IndustryPagination.hpp"
#include "engine/interchange/pagination/PrintInput.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <iostream>
#include <map>

namespace varlune::interchange {
namespace {

using document::makeScriptParagraph;
namespace element = document::element;
namespace fs = std::filesystem;

// Builds a paragraph with one text run in format 0. The text is copied into `fullText` before it
// is moved into the segment, and swapping those two steps would leave `fullText` with a moved-from
// string.
PrintParagraph paragraph(std::string_view type, std::string text) {
  PrintParagraph p;
  p.scriptType = std::string(type);
  p.fullText = text;
  p.textSegments = {PrintSegment{std::move(text), 0}};
  return p;
}

// Keeps the order in which the page stores its lines and includes the lines pagination adds
// itself, such as (MORE) and the repeated cue.
std::vector<std::string> texts(const PrintPage& page) {
  std::vector<std::string> out;
  for (const PrintLine& line : page.lines) out.push_back(line.text);
  return out;
}

// The leading `true` selects the industry rule. A default `PrintOptions{}` gives the standard rule
// instead, which the shared-script test uses for comparison.
PrintOptions industry(Paper paper = Paper::Letter, bool contd = false) { return PrintOptions{true, paper, contd}; }

TEST(IndustryPages, FillTheBodyOfTheSheet) {
  // One-line action paragraphs take two lines each (the empty line before), the first on a page one.
  std::vector<PrintParagraph> paragraphs(60, paragraph(element::ACTION, "Rain."));
  for (const Paper paper : {Paper::Letter, Paper::A4}) {
    const std::vector<PrintPage> pages = paginate(paragraphs, industry(paper));
    const int body = industryBodyLines(paper);
    EXPECT_EQ(body, paper == Paper::Letter ? 54 : 58);
    ASSERT_GE(pages.size(), 2u);
    // n one-line actions take 2n - 1 rows, because the first has no empty line above it. A body of
    // 54 holds (54 + 1) / 2 = 27 of them, and one of 58 holds 29, with integer division dropping
    // the half.
    EXPECT_EQ(pages[0].lines.size(), static_cast<std::size_t>((body + 1) / 2));
    // Row r has its baseline at 72 + 12(r - 1), and these paragraphs stand two rows apart. On
    // Letter the 27th is at 72 + 24 * 26 = 696, which is row 53, and row 54 stays empty because
    // the next action would need two rows.
    EXPECT_DOUBLE_EQ(pages[0].lines.back().baseline, 72 + 12.0 * 2 * static_cast<double>(pages[0].lines.size() - 1));
  }
}

TEST(IndustryPages, SplitASpeechAtASentenceWithMoreAndContinued) {
  // The 45 rows leave nine: row 46 is empty, the cue takes 47, and rows 48 to 53 are left for talk
  // if (MORE) is to stand on 54.
  std::vector<PrintParagraph> paragraphs(23, paragraph(element::ACTION, "Rain."));  // 45 lines
  paragraphs.push_back(paragraph(element::CHARACTER, "MARY"));
  std::string speech;
  for (int i = 0; i < 12; i++) speech += "This sentence fills a line of talk. ";
  paragraphs.push_back(paragraph(element::DIALOGUE, speech));
  const std::vector<PrintPage> pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<std::string> first = texts(pages[0]);
  const std::vector<std::string> second = texts(pages[1]);
  // Guards the `first.size() - 2` index below, which would wrap around on a page with fewer than
  // two lines.
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first.back(), "(MORE)");
  EXPECT_EQ(first[first.size() - 2].back(), '.') << "the split falls at the end of a sentence";
  EXPECT_EQ(second.front(), "MARY (CONT'D)");
  // The repeated cue counts as one of the three, so at least two lines of talk must carry over.
  EXPECT_GE(second.size(), 3u);
  EXPECT_EQ(pages[0].lines.back().baseline, 72 + 12.0 * 53) << "the (MORE) line is the last of the body";
}

TEST(IndustryPages, NeverEndAPageWithAHeadingOrACue) {
  std::vector<PrintParagraph> paragraphs(26, paragraph(element::ACTION, "Rain."));  // 51 lines
  // Two empty rows go before a heading that is not first on its page, so it would take 52 and 53
  // as space and stand on 54 with nothing beneath it.
  paragraphs.push_back(paragraph(element::HEADING, "INT. HOUSE - DAY"));            // would end on line 54
  paragraphs.push_back(paragraph(element::ACTION, "Quiet."));
  std::vector<PrintPage> pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].lines.front().text, "INT. HOUSE - DAY");

  // Drops the heading and its action, which brings the script back to the same 51 rows. The cue
  // would now land on row 53 and leave a single row for three lines of talk.
  paragraphs.resize(26);
  paragraphs.push_back(paragraph(element::CHARACTER, "BOB"));
  paragraphs.push_back(paragraph(element::DIALOGUE, "Hello there, this is one line."));
  paragraphs.push_back(paragraph(element::DIALOGUE, "And a second, and a third line follows after it here."));
  pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].lines.front().text, "BOB") << "a speech of three lines cannot split; it moves on whole";

  // A heading with room for two lines below it, followed by an action of three, which cannot be cut: the heading
  // goes on with it instead of ending the page.
  paragraphs.resize(23);  // 45 lines
  paragraphs.push_back(paragraph(element::CHARACTER, "BOB"));
  paragraphs.push_back(paragraph(element::DIALOGUE, "Hello."));  // 48 lines
  // Rows 49 and 50 are the space above, so the heading would stand on 51. With 52 empty, only 53
  // and 54 are left for the action.
  paragraphs.push_back(paragraph(element::HEADING, "INT. HOUSE - DAY"));
  std::string three;
  for (int i = 0; i < 9; i++) three += "Quiet rooms. ";
  // The text comes to 163 characters, enough for three lines of action. Putting two of them on
  // this page would leave one alone on the next, so the paragraph has to stay whole.
  paragraphs.push_back(paragraph(element::ACTION, three + "And more quiet rooms follow on the third line."));
  pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].lines.front().text, "INT. HOUSE - DAY");
}

TEST(IndustryPages, NeverOpenAPageWithATransition) {
  std::vector<PrintParagraph> paragraphs(26, paragraph(element::ACTION, "Rain."));  // 51 lines
  paragraphs.push_back(paragraph(element::ACTION, "He leaves."));                  // ends on line 53
  // Row 54 would be the empty line above it and the transition itself would need row 55. It
  // therefore pulls the preceding action over with it, and page 2 starts with "He leaves.".
  paragraphs.push_back(paragraph(element::TRANSITION, "CUT TO:"));                  // would open page 2
  std::vector<PrintPage> pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(texts(pages[1]), (std::vector<std::string>{"He leaves.", "CUT TO:"}));

  // Shows that the transition alone caused the move: 51 rows plus an empty one and the action make
  // 53, which fits.
  paragraphs.pop_back();  // without the transition the action ends the first page
  pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 1u);

  // The pull works through two links here. The transition takes "Go." with it, and the cue must
  // follow because it may not end a page without its speech.
  paragraphs.resize(26);  // a speech of one line ends on line 54; the transition after it takes it along
  paragraphs.push_back(paragraph(element::CHARACTER, "MARY"));
  paragraphs.push_back(paragraph(element::DIALOGUE, "Go."));
  paragraphs.push_back(paragraph(element::TRANSITION, "CUT TO:"));
  pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(texts(pages[1]), (std::vector<std::string>{"MARY", "Go.", "CUT TO:"}));
}

TEST(IndustryPages, CutAParagraphAfterASentenceThatEndsInsideALine) {
  // Sentences of 40 characters: no wrapped line ends with a sentence, so a cut can only fall inside a line.
  std::string text;
  // Each round adds 41 characters, the sentence and one space. The space left after the last
  // sentence matters to the comparison of the joined text below.
  for (int i = 0; i < 12; i++) text += "Marta tastes the soup and adds the salt. ";
  for (const std::string_view type : {element::ACTION, element::DIALOGUE}) {
    std::vector<PrintParagraph> paragraphs(23, paragraph(element::ACTION, "Rain."));  // 45 lines
    // Dialogue needs a cue in front, which takes row 47 and starts the speech on row 48. The
    // action case starts its text on row 47.
    if (type == element::DIALOGUE) paragraphs.push_back(paragraph(element::CHARACTER, "MARTA"));
    paragraphs.push_back(paragraph(type, text));
    // The tested paragraph is the last one pushed, so its index is 23 for action and 24 for
    // dialogue, where the cue comes first.
    const int index = static_cast<int>(paragraphs.size()) - 1;
    const std::vector<PrintPage> pages = paginate(paragraphs, industry());
    ASSERT_EQ(pages.size(), 2u) << type;
    std::vector<std::string> parts[2];
    for (std::size_t p = 0; p < 2; p++) {
      for (const PrintLine& line : pages[p].lines) {
        // Filtering by paragraph index leaves only the tested text. The (MORE) line and the
        // repeated cue must not carry this index, or the checks on the last line and on the joined
        // text would fail.
        if (line.paragraph == index) parts[p].push_back(line.text);
      }
    }
    // Both sides of a cut keep at least two lines, even when the cut falls inside a wrapped line
    // and the words around it have to be set again.
    ASSERT_GE(parts[0].size(), 2u) << type;
    ASSERT_GE(parts[1].size(), 2u) << type;
    EXPECT_TRUE(parts[0].back().ends_with("salt.")) << type << ": " << parts[0].back();
    EXPECT_TRUE(parts[1].front().starts_with("Marta tastes")) << type << ": " << parts[1].front();
    std::string joined;
    for (const auto& part : parts) {
      // Adding one space per line restores the spaces that wrapping removed, including the one at
      // the end of `text`. A lost, doubled or reordered word makes the strings differ.
      for (const std::string& line : part) joined += line + " ";
    }
    EXPECT_EQ(joined, text) << type << ": every word printed once, in order";
  }
}

TEST(IndustryPages, KeepTwoSpeechesSideBySideTogether) {
  std::vector<PrintParagraph> paragraphs(25, paragraph(element::ACTION, "Rain."));  // 49 lines
  paragraphs.push_back(paragraph(element::CHARACTER, "MARY"));
  paragraphs.push_back(paragraph(element::DIALOGUE, "Hello."));
  PrintParagraph bob = paragraph(element::CHARACTER, "BOB");
  // Only the second cue carries the mark. It pairs this speech with the one directly before it,
  // and the dialogue that follows goes into the same column.
  bob.beside = true;
  paragraphs.push_back(bob);
  paragraphs.push_back(
      paragraph(element::DIALOGUE, "Not now, Mary, the roast is burning and the guests are at the door."));
  // Stacked, the two speeches take 1 + 2 + 1 + 1 + 2 rows; side by side 1 + 4: they fit on the first page.
  std::vector<PrintPage> pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 1u);
  std::map<std::string, std::pair<double, int>> placed;
  // `emplace` keeps the first entry for a repeated text, so the 25 "Rain." lines collapse into
  // one. MARY and BOB occur once each, which makes their lookups exact.
  for (const PrintLine& line : pages[0].lines) placed.emplace(line.text, std::make_pair(line.baseline, line.column));
  // Both cues share row 51, after the 49 rows of action and one empty row. Equal baselines with
  // columns 1 and 2 show that the speeches are not stacked.
  EXPECT_EQ(placed["MARY"], std::make_pair(72 + 12.0 * 50, 1));
  EXPECT_EQ(placed["BOB"], std::make_pair(72 + 12.0 * 50, 2));
  // The second speech wraps to three lines on rows 52 to 54, so the pair ends exactly on the last
  // row of the body. Its lines are stored after those of the first column, which is why `back()`
  // finds them.
  EXPECT_EQ(pages[0].lines.back().baseline, 72 + 12.0 * 53);

  // Inserted at the front so that the pair stays last. Three rows remain where the pair needs
  // five.
  paragraphs.insert(paragraphs.begin(), paragraph(element::ACTION, "Rain."));  // now 51 lines before the pair
  pages = paginate(paragraphs, industry());
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<std::string> next = texts(pages[1]);
  // The left column is listed in full before the right one, although their rows overlap on the
  // sheet.
  EXPECT_EQ(next, (std::vector<std::string>{"MARY", "Hello.", "BOB", "Not now, Mary, the roast is",
                                            "burning and the guests are", "at the door."}))
      << "the pair is never cut; it moves on whole";
}

TEST(IndustryPages, ContinuedAfterActionIsAChoice) {
  const std::vector<PrintParagraph> paragraphs{
      paragraph(element::HEADING, "INT. HOUSE - DAY"), paragraph(element::CHARACTER, "MARY"),
      paragraph(element::DIALOGUE, "Hi."), paragraph(element::ACTION, "She sits."),
      paragraph(element::CHARACTER, "MARY"), paragraph(element::DIALOGUE, "Again."),
      paragraph(element::HEADING, "EXT. YARD - DAY"), paragraph(element::CHARACTER, "MARY"),
      paragraph(element::DIALOGUE, "New scene.")};
  // Looks at the first page only, which is enough because the whole script takes 15 rows.
  // Filtering by script type leaves just the cues, with any suffix that pagination added.
  const auto cues = [&](bool contd) {
    std::vector<std::string> out;
    const std::vector<PrintPage> pages = paginate(paragraphs, industry(Paper::Letter, contd));
    for (const PrintLine& line : pages[0].lines) {
      if (line.scriptType == element::CHARACTER) out.push_back(line.text);
    }
    return out;
  };
  EXPECT_EQ(cues(false), (std::vector<std::string>{"MARY", "MARY", "MARY"}));
  // The second cue gets the suffix because the same speaker talks again after an action. The
  // heading before the third starts a new scene, so that cue stays plain.
  EXPECT_EQ(cues(true), (std::vector<std::string>{"MARY", "MARY (CONT'D)", "MARY"}));
}

TEST(IndustryPages, TheStandardRuleStaysTheDefault) {
  const document::Document document = testing::documentOf({makeScriptParagraph(element::ACTION, "Rain.")});
  // Called without any options, so this covers the default path, while the PDF below asks for the
  // industry rule on A4 explicitly.
  EXPECT_EQ(*pdf::printedPageCount(document), 1);
  const Result<std::string> pdf = pdf::writePdf(document, std::nullopt, "a4", PrintOptions{true, Paper::A4, false});
  ASSERT_TRUE(pdf.success()) << pdf.error();
  const fs::path folder = testing::temporaryFolder("a4");
  testing::writeFile(folder / "a4.pdf", *pdf);
  // Needs the `pdfinfo` tool. This is an EXPECT, not an ASSERT, so a mismatch does not return
  // early and the folder is still removed.
  EXPECT_NE(testing::run("pdfinfo " + (folder / "a4.pdf").string()).find("595.28 x 841.89 pts (A4)"), std::string::npos);
  fs::remove_all(folder);
}

// Whether each paragraph of a Final Draft file, in the order of its elements, holds text: the reader leaves out the
// empty ones, which Final Draft lists (a speech of a dual-dialogue block counts; the block's container does not).
std::vector<bool> paragraphsWithText(const std::string& fdx) {
  pugi::xml_document xml;
  // An ASSERT cannot be used in a function that returns a value. If parsing fails, the test is
  // marked as failed and the function still returns its list.
  EXPECT_TRUE(xml.load_string(fdx.c_str()));
  std::vector<bool> out;
  // Joins the runs before trimming, since one paragraph's text can be spread over several of them.
  // Whitespace alone counts as empty.
  const auto holdsText = [](const pugi::xml_node& paragraph) {
    std::string joined;
    for (const pugi::xml_node& run : paragraph.children("Text")) joined += run.text().get();
    return !text::trim(joined).empty();
  };
  for (const pugi::xml_node& paragraph : xml.child("FinalDraft").child("Content").children("Paragraph")) {
    // The inner paragraphs take the container's place in the order. A, a block holding B and C,
    // then D gives four entries, with none for the block itself.
    if (const pugi::xml_node dual = paragraph.child("DualDialogue")) {
      for (const pugi::xml_node& inner : dual.children("Paragraph")) out.push_back(holdsText(inner));
      continue;
    }
    out.push_back(holdsText(paragraph));
  }
  return out;
}

// Final Draft's page of each element that the reader keeps, in the order of the elements.
std::vector<int> finalDraftPages(const fs::path& breaksFile, const std::vector<bool>& withText) {
  const nlohmann::json breaks = nlohmann::json::parse(testing::readFile(breaksFile));
  std::map<std::string, int> pageOf;
  // Page numbers are counted from the start of the body. With a body starting on page 2, an item
  // listed on page 4 becomes page 3, which is comparable with pages numbered from 1.
  const int first = breaks["scope"]["body_start_page"].get<int>();
  for (const auto& page : breaks["pages"]) {
    for (const auto& item : page["items"]) {
      const std::string id = item["element_id"].get<std::string>();
      // An element split over several pages is listed more than once. The first listing wins, so
      // each one is held to the page where it begins.
      if (!pageOf.contains(id)) pageOf[id] = page["number"].get<int>() - first + 1;
    }
  }
  EXPECT_EQ(pageOf.size(), withText.size()) << "the page-break file lists every paragraph of the script";
  std::vector<int> pages;
  std::size_t index = 0;
  // The map walks the ids in string order, and `withText` is matched by position. The ids must
  // therefore sort as text in script order: "10" would come before "9", but "0009" comes before
  // "0010".
  for (const auto& [id, page] : pageOf) {
    // Entries beyond the end of `withText` are kept, which also avoids reading past it when the
    // count check above has failed without stopping.
    if (index >= withText.size() || withText[index]) pages.push_back(page);
    index++;
  }
  return pages;
}

TEST(IndustryPages, MatchFinalDraftOnTheSharedScripts) {
  const std::optional<fs::path> screenplays = testing::screenplaysDir();
  if (!screenplays) GTEST_SKIP() << "the screenplays folder (../shared/fixtures/screenplays) is absent";
  for (const char* name : {"vikings", "gumshoe", "mostly-genius"}) {
    const fs::path folder = *screenplays / name;
    const std::string fdxText = testing::readFile(folder / (std::string(name) + ".fdx"));
    const std::vector<int> reference =
        finalDraftPages(folder / "final-draft-page-breaks.json", paragraphsWithText(fdxText));
    auto read = fdx::readFdx(fdxText);
    ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(read)) << name;
    const document::Document document = std::get<fdx::FdxImport>(read).document;
    const std::vector<PrintParagraph> paragraphs = printParagraphs(document);
    const std::vector<PrintPage> pages = paginate(paragraphs, industry());
    // Zero means not placed yet, which cannot clash with a real page because numbering starts at
    // 1.
    std::vector<int> ours(paragraphs.size(), 0);
    for (const PrintPage& page : pages) {
      for (const PrintLine& line : page.lines) {
        // Lines with a negative index belong to no paragraph and are passed over. Only the first
        // page found is stored, the same rule that the reference pages follow.
        if (line.paragraph >= 0 && ours[static_cast<std::size_t>(line.paragraph)] == 0) {
          ours[static_cast<std::size_t>(line.paragraph)] = page.pageNumber;
        }
      }
    }
    const std::size_t compared = std::min(ours.size(), reference.size());
    std::size_t same = 0;
    // Elements are compared by position, so one that is present in only one of the lists shifts
    // all the pairs after it. The element counts printed below help to spot that.
    for (std::size_t i = 0; i < compared; i++) same += ours[i] == reference[i] ? 1 : 0;
    const double share = compared == 0 ? 0 : 100.0 * static_cast<double>(same) / static_cast<double>(compared);
    const int standard = static_cast<int>(paginate(paragraphs, PrintOptions{}).size());
    std::cout << "[IndustryPages] " << name << ": " << pages.size() << " pages (Final Draft " << reference.back()
              << ", standard rule " << standard << "), " << same << " of " << compared << " elements on Final Draft's page ("
              << share << "%), elements " << paragraphs.size() << " vs " << reference.size() << "\n";
    // The multi-camera episode is set in its own template (double-spaced dialogue, acts on new pages), which the
    // document does not carry: its figures are reported, not held to the feature's.
    if (std::string_view(name) == "mostly-genius") continue;
    // `reference.back()` is the page where the last element begins, while `pages.size()` counts
    // through to its last line. A reference of 110 accepts 109 to 111 pages.
    EXPECT_LE(std::abs(static_cast<int>(pages.size()) - reference.back()), 1) << name;
    EXPECT_GE(share, 90.0) << name;
  }
}

}  // namespace
}  // namespace varlune::interchange
