/*
 * Builds a screenplay from short word lists and a seeded random generator, and counts the lines
 * such a document would fill. generateScreenplay adds whole scenes until its running line count
 * reaches the target, passing one Writer to its helpers so that random draws and note numbers
 * carry on through the script. estimatedLines goes over a finished document with the same line
 * formula as the loop, so the two must be changed together or the page counts will drift apart.
 */
#include "engine/document/testing/GeneratedScreenplay.hpp"

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document::testing {

namespace {

// Some places and names hold an É, which takes two bytes in UTF-8 but one UTF-16 unit, so the
// generated text also exercises code that must tell bytes from characters: CAFÉ ROUGE is 11 bytes
// and 10 units.
constexpr std::array PLACES = {"KITCHEN", "LIGHTHOUSE", "POLICE STATION", "HARBOUR", "CAFÉ ROUGE", "ROOFTOP",
                               "MARA'S APARTMENT", "TRAIN CARRIAGE", "HOSPITAL CORRIDOR", "CLIFF PATH"};
constexpr std::array TIMES = {"DAY", "NIGHT", "DAWN", "DUSK", "CONTINUOUS", "LATER"};
constexpr std::array NAMES = {"MARA", "TOM", "DETECTIVE OKAFOR", "ÉLODIE", "THE KEEPER", "JUNE", "RAFAEL"};
// Words are plain lowercase ASCII because sentence() capitalises by changing the first byte alone.
constexpr std::array WORDS = {"the",   "rain",   "door",  "slowly", "light",   "she",    "he",     "turns",
                              "away",  "looks",  "at",    "a",      "letter",  "glass",  "silence", "breaks",
                              "under", "storm",  "keys",  "again",  "nobody",  "knows",  "why",    "cold",
                              "wind",  "enters", "from",  "behind", "quietly", "stairs", "old",    "photograph"};
constexpr std::array PARENTHETICALS = {"(quietly)", "(beat)", "(to Tom)", "(without looking up)", "(laughs)"};
constexpr std::array TRANSITIONS = {"CUT TO:", "DISSOLVE TO:", "SMASH CUT TO:", "MATCH CUT TO:"};

// Holds the generator and the note counter, so it is handed around by reference. A copy would
// repeat the same draws and note numbers. Adding, removing or reordering a draw changes what
// follows it in the script for a given seed.
class Writer {
 public:
  explicit Writer(std::uint32_t seed) : random_(seed) {}

  // Gives an index from 0 to count - 1. The count must be at least 1, since 0 would wrap round to
  // the largest size_t.
  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  std::string sentence(int minWords, int maxWords) {
    // Both ends are included: for 5 to 14 words, pick(10) gives 0 to 9, which is added to 5.
    const int count = static_cast<int>(minWords + pick(static_cast<std::size_t>(maxWords - minWords + 1)));
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i != 0) text += ' ';
      std::string word = WORDS[pick(WORDS.size())];
      // The cast keeps toupper within its allowed range, as a negative char would be undefined
      // behaviour.
      if (i == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      text += word;
    }
    text += chance(0.2) ? "?" : ".";
    return text;
  }

  std::string paragraphText(int sentences, int minWords, int maxWords) {
    std::string text;
    for (int i = 0; i < sentences; ++i) {
      if (i != 0) text += ' ';
      text += sentence(minWords, maxWords);
    }
    return text;
  }

  // Number of the last note made. The rest of a note's id is constant, so this number is what
  // keeps two notes of one script apart.
  int noteCount = 0;

 private:
  std::mt19937 random_;
};

// An action paragraph, sometimes with a bold run, an underlined run or a note on part of it.
Block action(Writer& writer) {
  Block block = makeScriptParagraph(element::ACTION);
  const std::string text = writer.paragraphText(static_cast<int>(1 + writer.pick(3)), 5, 14);
  if (writer.chance(0.1)) {
    const std::size_t cut = text.find(' ', text.size() / 2);
    block.runs.push_back(makeText(text.substr(0, cut), format::BOLD));
    block.runs.push_back(makeText(text.substr(cut)));
  } else if (writer.chance(0.05)) {
    const std::size_t cut = text.find(' ', text.size() / 3);
    block.runs.push_back(makeText(text.substr(0, cut)));
    block.runs.push_back(makeComment(text.substr(cut), "comment-" + std::to_string(++writer.noteCount) +
                                                           "-5d6e7f8a-9b0c-4e7a-9c2f-3f2a9c4e8b1d"));
  } else {
    block.runs.push_back(makeText(text));
  }
  // Has to come after the runs are in place, because the block's own text format is derived from
  // them.
  syncTextFormat(block);
  return block;
}

}  // namespace

double estimatedLines(const Document& document) {
  double lines = 0;
  for (const Block& block : document.blocks) {
    if (!isScriptParagraph(block)) continue;
    // A script type missing from the tables counts as 60 characters wide with no blank lines
    // before it.
    const double width = config::lookup(config::CHARS_PER_LINE, block.scriptType).value_or(60);
    const double before = config::lookup(config::ELEMENT_LINE_HEIGHTS, block.scriptType).value_or(0);
    // Length is measured in UTF-16 units and rounded up to whole lines: 130 units at a width of 60
    // make 3 lines. The minimum of 1 gives an empty paragraph its line, where the division alone
    // would yield 0.
    lines += before + std::max(1.0, std::ceil(static_cast<double>(text::utf16Length(blockText(block))) / width));
  }
  return lines;
}

Document generateScreenplay(int pages, std::uint32_t seed) {
  Writer writer(seed);
  Document document;
  const double target = static_cast<double>(pages) * static_cast<double>(config::LINES_PER_PAGE);
  double lines = 0;
  // Counts the block before moving it into the document, since its text is gone from the local
  // variable afterwards. Blocks that are not script paragraphs are added without raising the
  // count.
  auto add = [&](Block block) {
    if (isScriptParagraph(block)) {
      const double width = config::lookup(config::CHARS_PER_LINE, block.scriptType).value_or(60);
      lines += config::lookup(config::ELEMENT_LINE_HEIGHTS, block.scriptType).value_or(0) +
               std::max(1.0, std::ceil(static_cast<double>(text::utf16Length(blockText(block))) / width));
    }
    document.blocks.push_back(std::move(block));
  };

  int scene = 0;
  // The target is checked between scenes, so the last scene is finished and the script may run
  // somewhat over. With zero or negative pages the loop does not start and the document stays
  // empty.
  while (lines < target) {
    ++scene;
    // Acts open at scenes 1, 41 and 81, sequences at 1, 11 and 21. Scene 41 gives 41 / 40 + 1, so
    // Act 2. As 40 is a multiple of 10, a new act brings a new sequence directly below it, and the
    // level 3 titles then have both levels above them.
    if (scene % 40 == 1) add(makeOutline(1, "Act " + std::to_string(scene / 40 + 1)));
    if (scene % 10 == 1) add(makeOutline(2, "Sequence " + std::to_string(scene / 10 + 1)));
    if (scene % 3 == 0) add(makeOutline(3, writer.sentence(3, 6)));
    if (scene % 25 == 0) add(makePageBreak());
    const std::string heading = std::string(writer.chance(0.7) ? "INT. " : "EXT. ") + PLACES[writer.pick(PLACES.size())] +
                                " - " + TIMES[writer.pick(TIMES.size())];
    add(makeScriptParagraph(element::HEADING, heading));
    add(action(writer));
    // Between 2 and 8 exchanges.
    const int exchanges = static_cast<int>(2 + writer.pick(7));
    for (int i = 0; i < exchanges; ++i) {
      add(makeScriptParagraph(element::CHARACTER, NAMES[writer.pick(NAMES.size())]));
      if (writer.chance(0.2)) add(makeScriptParagraph(element::PARENTHETICAL, PARENTHETICALS[writer.pick(PARENTHETICALS.size())]));
      Block dialogue = makeScriptParagraph(element::DIALOGUE, writer.paragraphText(static_cast<int>(1 + writer.pick(3)), 3, 10));
      if (writer.chance(0.05)) {
        dialogue.runs.push_back(makeLinebreak());
        dialogue.runs.push_back(makeText(writer.sentence(2, 5), format::ITALIC));
      }
      add(std::move(dialogue));
      if (writer.chance(0.25)) add(action(writer));
    }
    if (writer.chance(0.3)) add(makeScriptParagraph(element::TRANSITION, TRANSITIONS[writer.pick(TRANSITIONS.size())]));
  }
  return document;
}

}  // namespace varlune::document::testing
