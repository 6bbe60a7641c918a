// The statistics figures, computed from documents and their entity lists.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"

#include <gtest/gtest.h>

namespace varlune::analysis {
namespace {

using namespace testing;

// Joins that many one-letter words with single spaces and none at the end, so a test's expected
// word count is simply the number it passes in; zero gives an empty text.
std::string wordsOf(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i == 0 ? "w" : " w";
  return text;
}

// The entity pass has to come first: computeStatistics takes its scene, character and location
// lists as input next to the document.
ScriptStatistics statisticsOf(const document::Document& document) {
  const EntityLists lists = calculateEntities(document, "script-s");
  return computeStatistics(&document, {lists.scenes, lists.characters, lists.locations});
}

TEST(Statistics, EstimatesPagesAndRuntimeFromCountedWords) {
  struct Case {
    int words;
    int pages;
    const char* runtime;
  };
  // The figures fit 250 words to a page, rounded up, and one minute to a page: 251 words spill
  // onto page 2, and 23750 / 250 = 95 pages read as 1h 35m.
  const Case cases[] = {{0, 0, "0 min"}, {250, 1, "1 min"}, {251, 2, "2 min"}, {15000, 60, "1h"}, {23750, 95, "1h 35m"}};
  for (const auto& c : cases) {
    // Heading and cue words are not counted; the action words are.
    const ScriptStatistics s = statisticsOf(doc({heading("INT. ROOM"), character("MARY"), action(wordsOf(c.words))}));
    EXPECT_EQ(s.totalWords, c.words);
    EXPECT_EQ(s.totalPages, c.pages);
    EXPECT_EQ(runtimeText(s.estimatedRuntime), c.runtime);
  }
}

TEST(Statistics, CreditsDialogueToTheCurrentSpeaker) {
  const ScriptStatistics s = statisticsOf(doc({
      heading("INT. HALL - DAY"),
      character("MARY (V.O.) (CONT'D)"), dialogue("one two three"), parenthetical("(softly)"),
      dialogue("four"),
      heading("INT. GREENHOUSE - NIGHT"),
      dialogue("five six"),  // no cue of its own: still MARY's
      character("John"), dialogue("seven"),
      action("a b c"),
  }));
  EXPECT_EQ(s.dialogueWords, 8);  // parenthetical words are dialogue words ...
  EXPECT_EQ(s.actionWords, 3);
  ASSERT_EQ(s.characterDialogueStats.size(), 2u);
  EXPECT_EQ(s.characterDialogueStats[0].name, "MARY");
  // Two speeches in the hall and one in the greenhouse; the parenthetical adds none, and the new
  // heading does not end MARY's turn.
  EXPECT_EQ(s.characterDialogueStats[0].dialogueCount, 3);
  EXPECT_EQ(s.characterDialogueStats[0].wordCount, 6);  // ... but no character's
  // Shares are taken of all eight dialogue words: 6 / 8 is 75 and 1 / 8 is 12.5. The word in
  // "(softly)" is in the divisor but in nobody's count, so the shares add up to less than a
  // hundred.
  EXPECT_EQ(s.characterDialogueStats[0].percentage, 75);
  EXPECT_EQ(s.characterDialogueStats[1].wordCount, 1);
  EXPECT_EQ(s.characterDialogueStats[1].percentage, 13);  // 12.5 rounds up
  EXPECT_EQ(s.dialoguePercentage, 73);
  EXPECT_EQ(s.actionPercentage, 27);
}

TEST(Statistics, RoundsTheBalanceSoItMayAddUpToMoreThanAHundred) {
  const ScriptStatistics s = statisticsOf(doc({character("A"), dialogue("1 2 3 4 5"), action("x y z")}));
  // 5 / 8 is 62.5 and 3 / 8 is 37.5; both halves go up, so the two add up to 101.
  EXPECT_EQ(s.dialoguePercentage, 63);
  EXPECT_EQ(s.actionPercentage, 38);
}

TEST(Statistics, SharesOneEntryBetweenScenesOfTheSameTitle) {
  const ScriptStatistics s = statisticsOf(doc({
      action("before any scene"),
      heading("INT. HALL"), action(wordsOf(4)),
      heading("EXT. ROAD"), action(wordsOf(10)),
      heading("INT. HALL"), action(wordsOf(2)),
      heading(""), action(wordsOf(7)),  // after an empty heading the words count for no scene
      heading("INT. CELLAR"), action(wordsOf(1)),
  }));
  EXPECT_EQ(s.totalScenes, 4);
  EXPECT_EQ(s.totalWords, 3 + 4 + 10 + 2 + 7 + 1);
  ASSERT_TRUE(s.longestScene && s.shortestScene);
  EXPECT_EQ(s.longestScene->title, "EXT. ROAD");
  EXPECT_EQ(s.longestScene->wordCount, 10);
  EXPECT_EQ(s.shortestScene->title, "INT. CELLAR");
  // Dividing by the four counted scenes instead of the three entries would give 4.25, and so 4.
  EXPECT_EQ(s.averageSceneLength, 6);  // round((4 + 2 + 10 + 1) / 3): the two HALL scenes are one entry
}

TEST(Statistics, CountsLocationsByTitlesThatContainThem) {
  const ScriptStatistics s = statisticsOf(doc({
      heading("INT. HOUSE - DAY"), heading("EXT. GREENHOUSE - DAY"), heading("INT. house - NIGHT"),
      heading("EXT. ROAD"),
  }));
  ASSERT_EQ(s.locationStats.size(), 4u);  // HOUSE, GREENHOUSE, house, ROAD
  EXPECT_EQ(s.locationStats[0].name, "HOUSE");
  // Matching ignores case and looks inside words, so HOUSE is also found in GREENHOUSE: 3 of 4
  // headings. GREENHOUSE itself matches just one, which is why house overtakes it in the list.
  EXPECT_EQ(s.locationStats[0].sceneCount, 3);
  EXPECT_EQ(s.locationStats[0].percentage, 75);
  EXPECT_EQ(s.locationStats[1].name, "house");
  EXPECT_EQ(s.locationStats[1].sceneCount, 3);
  EXPECT_EQ(s.locationStats.back().name, "ROAD");
}

TEST(Statistics, BreaksContentDownByElementType) {
  const ScriptStatistics s = statisticsOf(doc({
      heading("INT. HALL"), document::makePageBreak(), outline(1, "Act One"),
      para("transition", "CUT TO:"), action("x y z"), para("shot", "ANGLE ON"),
  }));
  ASSERT_FALSE(s.elementTypeStats.empty());
  EXPECT_EQ(s.elementTypeStats[0].type, "action");  // page break (0) + outline (3) + action (3)
  EXPECT_EQ(s.elementTypeStats[0].count, 3);
  EXPECT_EQ(s.elementTypeStats[0].wordCount, 6);
  // 6 of the 10 words; the two each from the transition and the shot stay out of this entry.
  EXPECT_EQ(s.elementTypeStats[0].percentage, 60);
  EXPECT_EQ(s.totalWords, 10);  // transition and the unknown "shot" count as action; the heading does not
}

TEST(Statistics, KeepsEntityCountsWithoutADocument) {
  StatisticsEntities entities;
  entities.scenes.resize(3);
  entities.characters.push_back({"char-1", "MARY", "amber"});
  entities.locations.push_back({"loc-1", "HALL", "red"});
  for (const ScriptStatistics& s : {computeStatistics(std::string_view(""), entities),
                                    computeStatistics(std::string_view("{broken"), entities)}) {
    EXPECT_EQ(s.totalWords, 0);
    EXPECT_EQ(s.totalScenes, 3);
    EXPECT_EQ(s.totalCharacters, 1);
    EXPECT_EQ(s.totalLocations, 1);
    // With no dialogue words at all the character is still listed, and the share is 0 rather than
    // a division by zero.
    EXPECT_EQ(s.characterDialogueStats.at(0).percentage, 0);
    EXPECT_FALSE(s.longestScene.has_value());
  }
}

TEST(Statistics, ListsAtMostTenTopCharacters) {
  document::Document document;
  // Speaker i says i + 1 words, so the last one to appear has the most, and the ranking must
  // reverse the script's order to put SPEAKER 11 first.
  for (int i = 0; i < 12; ++i) {
    document.blocks.push_back(character("SPEAKER " + std::to_string(i)));
    document.blocks.push_back(dialogue(wordsOf(i + 1)));
  }
  const ScriptStatistics s = statisticsOf(document);
  EXPECT_EQ(s.characterDialogueStats.size(), 12u);
  ASSERT_EQ(s.topCharactersByDialogue.size(), 10u);
  EXPECT_EQ(s.topCharactersByDialogue[0].name, "SPEAKER 11");
  const Json json = toJson(s);
  EXPECT_EQ(json["topCharactersByDialogue"].size(), 10u);
  // 1 + 2 + ... + 12 = 78 words fit on one page, hence one minute.
  EXPECT_EQ(json["runtimeText"], "1 min");
}

}  // namespace
}  // namespace varlune::analysis
