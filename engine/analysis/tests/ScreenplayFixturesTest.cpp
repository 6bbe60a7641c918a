// Real screenplays by other people, read by the Fountain reader: the scenes and characters the calculator finds must
// be those the files plainly hold, counted here by a plain line-by-line reading of the Fountain text (headings:
// INT/EXT lines and forced "." lines after a blank line; characters: upper-case cue lines between a blank line and
// the next line), and the statistics must agree with the lists. A cue marked with Fountain's trailing "^" (dual
// dialogue) names the same character as the plain cue.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/interchange/Interchange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace varlune::analysis {
namespace {

std::filesystem::path fixtureFolder() {
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  if (source == nullptr) return {};
  return std::filesystem::path(source) / ".." / "shared" / "fixtures" / "screenplays";
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(const std::string& line) {
  const auto begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
}

struct PlainReading {
  std::size_t scenes = 0;
  std::vector<std::string> characters;
};

// The reference: a reading of the Fountain text that knows only the handful of rules these files use.
PlainReading readPlainly(const std::string& fountain) {
  std::vector<std::string> lines;
  std::istringstream stream(fountain);
  for (std::string line; std::getline(stream, line);) lines.push_back(trimmed(line));
  std::size_t start = 0;
  static const std::regex titleKey(R"(^[A-Za-z ]+:.*)");
  if (!lines.empty() && std::regex_match(lines[0], titleKey)) {
    while (start < lines.size() && !lines[start].empty()) ++start;
  }
  static const std::regex heading(R"(^(INT|EXT|EST|INT\./EXT|INT/EXT|I/E)[. ].*)", std::regex::icase);
  static const std::regex extensions(R"((\s*\([^)]+\))+$)");
  PlainReading reading;
  for (std::size_t i = start; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool afterBlank = i == start || lines[i - 1].empty();
    const bool beforeText = i + 1 < lines.size() && !lines[i + 1].empty();
    if (!afterBlank || line.empty()) continue;
    if (std::regex_match(line, heading) || (line.size() > 1 && line[0] == '.' && line[1] != '.')) {
      ++reading.scenes;
      continue;
    }
    if (!beforeText || line[0] == '!' || line[0] == '>' || line[0] == '#' || line[0] == '=') continue;
    if (line.size() >= 3 && line.compare(line.size() - 3, 3, "TO:") == 0) continue;
    std::string name = line[0] == '@' ? line.substr(1) : line;
    name = trimmed(std::regex_replace(name, extensions, ""));
    if (!name.empty() && name.back() == '^') name = trimmed(name.substr(0, name.size() - 1));
    const bool hasUpper = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool hasLower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (name.empty() || (line[0] != '@' && (!hasUpper || hasLower))) continue;
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (std::find(reading.characters.begin(), reading.characters.end(), name) == reading.characters.end()) {
      reading.characters.push_back(name);
    }
  }
  return reading;
}

class ScreenplayFixturesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenplayFixturesTest, FindsTheScenesAndCharactersTheFileHolds) {
  const std::filesystem::path file = fixtureFolder() / GetParam();
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared screenplay fixtures not found at " << file;
  const std::string fountain = readFile(file);
  const auto imported = interchange::importScript(interchange::ImportKind::Fountain, fountain);
  ASSERT_TRUE(imported.success) << imported.error;

  const EntityLists lists = calculateEntities(std::string_view(imported.content), "script-fixture");
  const PlainReading expected = readPlainly(fountain);
  EXPECT_EQ(lists.scenes.size(), expected.scenes);
  std::vector<std::string> names;
  for (const auto& character : lists.characters) names.push_back(character.name);
  EXPECT_EQ(names, expected.characters);
  for (std::size_t i = 0; i < lists.scenes.size(); ++i) EXPECT_EQ(lists.scenes[i].number, static_cast<int>(i) + 1);

  // The same document gives the same lists every time.
  EXPECT_EQ(calculateEntities(std::string_view(imported.content), "script-fixture"), lists);

  const ScriptStatistics figures =
      computeStatistics(std::string_view(imported.content), {lists.scenes, lists.characters, lists.locations});
  EXPECT_EQ(figures.totalScenes, static_cast<int>(lists.scenes.size()));
  EXPECT_GT(figures.totalWords, 0);
  EXPECT_EQ(figures.totalWords, figures.dialogueWords + figures.actionWords);
  int spoken = 0;
  for (const auto& character : figures.characterDialogueStats) spoken += character.wordCount;
  EXPECT_LE(spoken, figures.dialogueWords);
  EXPECT_GT(spoken, 0);
}

INSTANTIATE_TEST_SUITE_P(Fountain, ScreenplayFixturesTest,
                         ::testing::Values("brick-and-steel/brick-and-steel.fountain",
                                           "fdx-samples/TestFDX-FD.fountain", "gumshoe/gumshoe.fountain",
                                           "mostly-genius/mostly-genius.fountain", "vikings/vikings.fountain"));

}  // namespace
}  // namespace varlune::analysis
