// Real scripts by other writers: three full-length scripts as Fountain text and as Final Draft files written by
// Final Draft itself. Each imports without losing a word of dialogue or a scene heading, survives a round trip
// through both formats, and prints a PDF that poppler reads back. Skipped when the screenplays folder is absent.
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fdx/FdxWriter.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"
#include "engine/interchange/tests/TestSupport.hpp"
#include "engine/common/Text.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>

namespace varlune::interchange {
namespace {

namespace fs = std::filesystem;

const char* const kScripts[] = {"vikings", "gumshoe", "mostly-genius"};

#define REQUIRE_SCREENPLAYS()                                                                          \
  const std::optional<fs::path> screenplays = testing::screenplaysDir();                               \
  if (!screenplays) GTEST_SKIP() << "the screenplays folder (../shared/fixtures/screenplays) is absent"

document::Document importFdxFile(const fs::path& path) {
  auto read = fdx::readFdx(testing::readFile(path));
  if (const auto* error = std::get_if<fdx::FdxError>(&read)) {
    ADD_FAILURE() << path << ": " << error->message;
    return {};
  }
  return std::get<fdx::FdxImport>(read).document;
}

std::string unescape(std::string text) {
  static const std::pair<std::regex, std::string> entities[] = {
      {std::regex("&lt;"), "<"}, {std::regex("&gt;"), ">"}, {std::regex("&quot;"), "\""},
      {std::regex("&apos;"), "'"}, {std::regex("&amp;"), "&"}};
  for (const auto& [pattern, replacement] : entities) text = std::regex_replace(text, pattern, replacement);
  return text;
}

// An oracle that shares no code with the reader: regular expressions over the raw file pick the innermost
// <Paragraph> elements of the first <Content> section and join the contents of their <Text> runs.
std::vector<std::pair<std::string, std::string>> paragraphsByPattern(std::string raw) {
  raw = raw.substr(0, raw.find("</Content>"));
  raw = std::regex_replace(raw, std::regex("<Paragraph[^>]*/>"), "");
  std::vector<std::pair<std::string, std::string>> out;
  const std::regex paragraph(R"re(<Paragraph\b([^>]*)>((?:(?!</?Paragraph)[\s\S])*?)</Paragraph>)re");
  const std::regex type(R"re(\bType="([^"]*)")re");
  const std::regex run(R"re(<Text\b[^>]*/>|<Text\b[^>]*>([\s\S]*?)</Text>)re");
  for (auto it = std::sregex_iterator(raw.begin(), raw.end(), paragraph); it != std::sregex_iterator(); ++it) {
    std::smatch typeMatch;
    const std::string attributes = it->str(1);
    if (!std::regex_search(attributes, typeMatch, type)) continue;
    std::string content;
    const std::string body = it->str(2);
    for (auto r = std::sregex_iterator(body.begin(), body.end(), run); r != std::sregex_iterator(); ++r) {
      content += r->str(0).ends_with("/>") || r->str(1).empty() ? std::string("\n") : r->str(1);
    }
    content = text::trim(unescape(content));
    if (!content.empty()) out.emplace_back(typeMatch.str(1), content);
  }
  return out;
}

std::vector<std::string> textsOf(const document::Document& document, std::string_view scriptType) {
  std::vector<std::string> out;
  for (const document::Block& block : document.blocks) {
    if (block.scriptType == scriptType) out.push_back(testing::plainText(block));
  }
  return out;
}

// Words with emphasis characters removed, so that Fountain's marks and Final Draft's styles compare equal.
std::vector<std::string> wordsOf(const std::vector<std::string>& texts) {
  std::vector<std::string> words;
  for (const std::string& text : texts) {
    std::string plain;
    for (const char c : text) {
      if (c != '*' && c != '_') plain += c;
    }
    for (std::string& word : text::splitWords(plain)) words.push_back(std::move(word));
  }
  return words;
}

TEST(FixtureScripts, FinalDraftFilesImportEveryParagraph) {
  REQUIRE_SCREENPLAYS();
  for (const char* name : {"vikings/vikings.fdx", "gumshoe/gumshoe.fdx", "mostly-genius/mostly-genius.fdx",
                           "fdx-samples/TestFDX-FD.fdx"}) {
    const fs::path path = *screenplays / name;
    const document::Document read = importFdxFile(path);
    // Paragraphs that start a new page (an act of the multi-camera episode) bring a page break before them.
    std::vector<document::Block> imported;
    for (const document::Block& block : read.blocks) {
      if (!document::isPageBreak(block)) imported.push_back(block);
    }
    const auto expected = paragraphsByPattern(testing::readFile(path));
    ASSERT_EQ(imported.size(), expected.size()) << name;
    ASSERT_GT(expected.size(), 10u) << name;
    for (std::size_t i = 0; i < expected.size(); i++) {
      const document::Block& block = imported[i];
      EXPECT_EQ(testing::plainText(block), expected[i].second) << name << " paragraph " << i;
      EXPECT_EQ(block.scriptType, std::string(fdx::elementTypeFor(expected[i].first).value_or("action")))
          << name << " paragraph " << i << " " << expected[i].first;
    }
  }
}

TEST(FixtureScripts, FountainTextsKeepEveryWordOfDialogueAndEverySceneHeading) {
  REQUIRE_SCREENPLAYS();
  for (const char* name : kScripts) {
    const fs::path folder = *screenplays / name;
    const document::Document fromFountain =
        fountain::readFountain(testing::readFile(folder / (std::string(name) + ".fountain")));
    const document::Document fromFdx = importFdxFile(folder / (std::string(name) + ".fdx"));
    // Final Draft's own file of the same script is the reference.
    EXPECT_EQ(textsOf(fromFountain, "heading"), textsOf(fromFdx, "heading")) << name;
    const std::vector<std::string> spoken = wordsOf(textsOf(fromFountain, "dialogue"));
    const std::vector<std::string> reference = wordsOf(textsOf(fromFdx, "dialogue"));
    EXPECT_EQ(spoken.size(), reference.size()) << name;
    EXPECT_EQ(spoken, reference) << name;
  }
}

// Every word of a document's paragraphs, in order.
std::vector<std::string> allWords(const document::Document& document) {
  std::vector<std::string> texts;
  for (const document::Block& block : document.blocks) texts.push_back(testing::plainText(block));
  return wordsOf(texts);
}


TEST(FixtureScripts, RoundTripsThroughFountainAndFinalDraft) {
  REQUIRE_SCREENPLAYS();
  for (const char* name : kScripts) {
    const fs::path folder = *screenplays / name;
    for (const auto& [source, original] :
         {std::pair{"fdx", importFdxFile(folder / (std::string(name) + ".fdx"))},
          std::pair{"fountain", fountain::readFountain(testing::readFile(folder / (std::string(name) + ".fountain")))}}) {
      const std::string what = std::string(name) + " from " + source;
      // Fountain carries every word, and the file it writes reads back to itself.
      const std::string file = fountain::writeFountain(original, {});
      const document::Document viaFountain = fountain::readFountain(file);
      EXPECT_EQ(allWords(viaFountain), allWords(original)) << what << " through Fountain";
      EXPECT_EQ(textsOf(viaFountain, "heading").size(), textsOf(original, "heading").size() +
                                                             textsOf(original, "subheading").size())
          << what;
      EXPECT_EQ(fountain::writeFountain(viaFountain, {}), file) << what << " through Fountain twice";
      // Final Draft carries element types and plain text.
      auto viaFdx = fdx::readFdx(fdx::writeFdx(original, {}));
      ASSERT_TRUE(std::holds_alternative<fdx::FdxImport>(viaFdx)) << what;
      const document::Document& back = std::get<fdx::FdxImport>(viaFdx).document;
      // A manual page break (a Fountain "===", a Final Draft paragraph that starts a new page) comes back as one.
      std::vector<const document::Block*> written;
      for (const document::Block& block : original.blocks) written.push_back(&block);
      ASSERT_EQ(back.blocks.size(), written.size()) << what << " through FDX";
      for (std::size_t i = 0; i < back.blocks.size(); i++) {
        EXPECT_EQ(document::isPageBreak(back.blocks[i]), document::isPageBreak(*written[i])) << what << " " << i;
        if (document::isPageBreak(*written[i])) continue;
        const std::string& type = written[i]->scriptType;
        // Subheadings and outline paragraphs (no element type) are written as action.
        EXPECT_EQ(back.blocks[i].scriptType, type == "subheading" || type.empty() ? "action" : type) << what << " " << i;
        // The reader trims a paragraph's text.
        EXPECT_EQ(testing::plainText(back.blocks[i]), text::trim(testing::plainText(*written[i]))) << what << " " << i;
        EXPECT_EQ(hasMark(back.blocks[i], kDualDialogueMark), hasMark(*written[i], kDualDialogueMark))
            << what << " " << i << ": a cue speaking beside the one before still does";
      }
    }
  }
}

int finalDraftPages(const fs::path& breaks) {
  const nlohmann::json json = nlohmann::json::parse(testing::readFile(breaks));
  int last = 0;
  for (const auto& page : json["pages"]) last = std::max(last, page["number"].get<int>());
  return last - json["scope"]["body_start_page"].get<int>() + 1;
}

TEST(FixtureScripts, PrintPdfsThatPopplerReadsBack) {
  REQUIRE_SCREENPLAYS();
  const fs::path temporary = testing::temporaryFolder("fixtures");
  for (const char* name : kScripts) {
    const fs::path folder = *screenplays / name;
    const document::Document script = importFdxFile(folder / (std::string(name) + ".fdx"));
    const std::string raw = testing::readFile(folder / (std::string(name) + ".fdx"));
    const std::string stored = document::writeDocument(script);
    const Result<ExportedFile> file =
        exportPdfFile(stored, name, TitlePage{name, "A. Writer", "Written by", "", "", "", ""});
    ASSERT_TRUE(file.success()) << name << ": " << file.error();
    const fs::path pdf = temporary / file->fileName;
    testing::writeFile(pdf, file->bytes);

    const std::string fonts = testing::run("pdffonts '" + pdf.string() + "'");
    EXPECT_TRUE(std::regex_search(fonts, std::regex(R"([A-Z]{6}\+JetBrainsMono-Regular +[A-Za-z ]*TrueType.* yes)")))
        << fonts;
    // Every scene heading is printed, left-aligned at 1.5 in (column 15 at 7.2 pt a column).
    const std::string layout = testing::run("pdftotext -layout -fixed 7.2 '" + pdf.string() + "' -");
    for (const std::string& heading : textsOf(script, "heading")) {
      const std::string line = std::string(15, ' ') + heading;
      EXPECT_TRUE(layout.find("\n" + line) != std::string::npos || layout.find("\f" + line) != std::string::npos)
          << name << ": " << heading;
    }

    const Result<int> ours = pdf::printedPageCount(stored);
    ASSERT_TRUE(ours.success());
    const std::string info = testing::run("pdfinfo '" + pdf.string() + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(*ours + 1) + "\n"))) << info;
    const int theirs = finalDraftPages(folder / "final-draft-page-breaks.json");
    std::cout << "[ page count ] " << name << ": ours " << *ours << ", Final Draft " << theirs << "\n";
    ::testing::Test::RecordProperty(std::string(name) + "_pages", std::to_string(*ours) + " (Final Draft " +
                                                                     std::to_string(theirs) + ")");
    // Our pages hold 56 line units (55 printed lines), Final Draft's 54 lines, and the two break differently
    // (Final Draft splits speeches with MORE/CONT'D); for single-spaced scripts the counts differ, but not wildly.
    // A multicam script's own template double-spaces dialogue, which we do not print.
    const bool doubleSpaced = std::regex_search(
        raw, std::regex(R"re(<ElementSettings Type="Dialogue">\s*(<FontSpec[^>]*>\s*)?<ParagraphSpec[^>]*Spacing="2")re"));
    if (!doubleSpaced) {
      EXPECT_GT(*ours, theirs * 3 / 4) << name;
      EXPECT_LT(*ours, theirs * 5 / 4) << name;
    }
  }
  fs::remove_all(temporary);
}

}  // namespace
}  // namespace varlune::interchange
