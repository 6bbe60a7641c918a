// Scenes, outline entries, characters and locations derived from documents, and where comments belong.
#include "engine/analysis/entities/CommentScenes.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/entities/NameColor.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"
#include "engine/common/Identifier.hpp"

#include <gtest/gtest.h>

namespace varlune::analysis {
namespace {

using namespace testing;

// The scope passed to calculateEntities and to the generateId calls that rebuild the expected ids.
// Both sides need the same value, since ids depend on the script.
constexpr std::string_view kScript = "script-1b9d6bcd-bbf";

// Reduces a list to its names in list order, so one comparison checks spelling, count and order,
// while ids and colours are checked separately.
std::vector<std::string> names(const std::vector<NamedEntity>& entities) {
  std::vector<std::string> out;
  for (const auto& entity : entities) out.push_back(entity.name);
  return out;
}

// Of the five headings here, the blank "   " and the empty one make no scene and use up no number,
// and the subheading makes none either. That leaves three scenes numbered 1 to 3.
TEST(EntityCalculation, NumbersScenesByHeadingsWithTextOnly) {
  const EntityLists lists = calculateEntities(
      doc({heading("INT. HALL - DAY"), action("Rain."), heading("   "), para("subheading", "LATER"),
           heading("EXT. GARDEN"), heading(""), heading("INT. HALL - DAY")}),
      kScript);
  // An ASSERT rather than an EXPECT, because the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(lists.scenes.size(), 3u);
  EXPECT_EQ(lists.scenes[0].number, 1);
  EXPECT_EQ(lists.scenes[1].number, 2);
  EXPECT_EQ(lists.scenes[1].title, "EXT. GARDEN");
  EXPECT_EQ(lists.scenes[2].number, 3);
  // Numbers start at 1 but the document order starts at 0, so without outlines the third scene has
  // number 3 and order 2. The skipped headings leave no gap in either.
  EXPECT_EQ(lists.scenes[2].documentOrder, 2);
  // The key is number and title: a scene's id is the name-based id of "3-INT. HALL - DAY" in the script's scope.
  EXPECT_EQ(lists.scenes[2].id, varlune::generateId("scene", "3-INT. HALL - DAY", kScript, false));
  // Both scenes have the title "INT. HALL - DAY". Only the number in the key, 1 against 3, keeps
  // their ids apart.
  EXPECT_NE(lists.scenes[0].id, lists.scenes[2].id);
  EXPECT_TRUE(lists.props.empty());
}

TEST(EntityCalculation, TakesExcerptsFromTheFirstActionOfTheScene) {
  // Longer than the 100 characters an excerpt keeps, so the cut shows. The expected value is the
  // bare 100 characters, with no dots added.
  const std::string longText(130, 'x');
  const EntityLists lists = calculateEntities(
      doc({heading("INT. A"), para("subheading", "MOMENTS LATER"), action("   "), action("  First action.  "),
           action("Second."), heading("INT. B"), heading("INT. C"), action(longText), heading("INT. D"),
           character("MARY"), dialogue("Hi.")}),
      kScript);
  ASSERT_EQ(lists.scenes.size(), 4u);
  // The subheading and the blank action are passed over, and the first action with text is taken
  // trimmed. "Second." is not appended to it.
  EXPECT_EQ(lists.scenes[0].excerpt, "First action.");
  EXPECT_EQ(lists.scenes[1].excerpt, std::nullopt);  // followed directly by another heading
  EXPECT_EQ(lists.scenes[2].excerpt, std::string(100, 'x'));
  EXPECT_EQ(lists.scenes[3].excerpt, std::nullopt);  // dialogue is no excerpt
}

// Extensions in brackets, outer spaces and letter case do not make a new character: "MARY (V.O.)",
// "Mary (O.S.) (CONT'D)" and " MARY " all become "MARY". "(beat)" leaves no name once its brackets
// are gone, and the cue of 50 letters is not accepted as a name.
TEST(EntityCalculation, CountsOneCharacterPerNormalisedName) {
  const EntityLists lists = calculateEntities(
      doc({character("NARRATOR"), dialogue("Once."), heading("INT. KITCHEN - NIGHT"), character("MARY (V.O.)"),
           character("Mary (O.S.) (CONT'D)"), character(" MARY "), character("(beat)"),
           character(std::string(50, 'Z')), character("john"), heading("EXT. GARDEN"), character("JOHN")}),
      kScript);
  // NARRATOR speaks before the first heading, so it is in the script's list but in no scene's
  // list. "john" is listed in its upper-cased form.
  EXPECT_EQ(names(lists.characters), (std::vector<std::string>{"NARRATOR", "MARY", "JOHN"}));
  ASSERT_EQ(lists.scenes.size(), 2u);
  EXPECT_EQ(names(lists.scenes[0].characters), (std::vector<std::string>{"MARY", "JOHN"}));
  // Repeats are dropped per scene, not across the script: JOHN was already met in the kitchen and
  // is still listed for the garden.
  EXPECT_EQ(names(lists.scenes[1].characters), (std::vector<std::string>{"JOHN"}));
  // A character is the same entity in the list and in every scene.
  EXPECT_EQ(lists.scenes[1].characters[0], lists.characters[2]);
  EXPECT_EQ(lists.characters[1].id, varlune::generateId("char", "MARY", kScript, false));
  EXPECT_EQ(lists.characters[1].color, nameColor("MARY"));
}

// Unlike character names, locations keep their letter case, so "KITCHEN" and "Kitchen" are two
// entries, while the second "KITCHEN" joins the first. The "INT./EXT." heading and "PROLOGUE",
// which has no such prefix, yield no location.
TEST(EntityCalculation, KeepsLocationsAsWrittenInOrderOfFirstUse) {
  const EntityLists lists = calculateEntities(
      doc({heading("INT. KITCHEN - NIGHT"), heading("EXT. Kitchen - DAY"), heading("INT./EXT. CAR - DAY"),
           heading("INT. KITCHEN - DAY"), heading("PROLOGUE"), heading("EXT. GARDEN")}),
      kScript);
  EXPECT_EQ(names(lists.locations), (std::vector<std::string>{"KITCHEN", "Kitchen", "GARDEN"}));
  EXPECT_EQ(lists.locations[0].id, varlune::generateId("loc", "KITCHEN", kScript, false));
  EXPECT_NE(lists.locations[0].id, lists.locations[1].id);
  EXPECT_EQ(lists.locations[1].color, nameColor("Kitchen"));
}

// Scenes and outlines draw their document order from one counter, so the two lists can be merged
// back into the order of the script: Act One 0, INT. A 1, Setup 2, INT. B 3, the untitled outline
// 4.
TEST(EntityCalculation, SharesOneOrderBetweenScenesAndOutlines) {
  const EntityLists lists = calculateEntities(
      doc({outline(1, "Act One"), heading("INT. A"), outline(2, "Setup"), heading("INT. B"),
           outline(3, ""), outline(5, "Too deep")}),
      kScript);
  ASSERT_EQ(lists.outlines.size(), 3u);  // a level outside 1 to 3 makes no entry
  EXPECT_EQ(lists.outlines[0].title, "Act One");
  EXPECT_EQ(lists.outlines[0].documentOrder, 0);
  EXPECT_EQ(lists.scenes[0].documentOrder, 1);
  EXPECT_EQ(lists.outlines[1].documentOrder, 2);
  EXPECT_EQ(lists.outlines[1].level, 2);
  EXPECT_EQ(lists.scenes[1].documentOrder, 3);
  // An outline without a title still counts; its trimmed text "###" no longer starts with the marker "### ".
  EXPECT_EQ(lists.outlines[2].title, "###");
  // An outline's key is level, title and document order, here 3, "###" and 4. Moving an outline
  // therefore changes its id.
  EXPECT_EQ(lists.outlines[2].id, varlune::generateId("outline", "3-###-4", kScript, false));
}

TEST(EntityCalculation, GivesTheSameIdentifiersOnEveryRecalculation) {
  const std::string text = stored({heading("INT. HALL - DAY"), character("MARY"), dialogue("Hello."),
                                   outline(1, "Act"), heading("EXT. ROAD")});
  // The string_view picks the overload that reads stored text, so parsing is part of what must
  // repeat exactly.
  const EntityLists first = calculateEntities(std::string_view(text), kScript);
  const EntityLists second = calculateEntities(std::string_view(text), kScript);
  EXPECT_EQ(first, second);
  // Another script gets other identifiers for the same names.
  const EntityLists other = calculateEntities(std::string_view(text), "script-other");
  EXPECT_NE(first.characters[0].id, other.characters[0].id);
  // Inserting a scene above renumbers, and so re-identifies, the scenes below it; characters keep their ids.
  const std::string inserted = stored({heading("INT. NEW"), heading("INT. HALL - DAY"), character("MARY"),
                                       dialogue("Hello."), outline(1, "Act"), heading("EXT. ROAD")});
  const EntityLists after = calculateEntities(std::string_view(inserted), kScript);
  // The hall scene moves from number 1 to 2, so its key changes from "1-INT. HALL - DAY" to
  // "2-INT. HALL - DAY". Anything that refers to a scene by id loses it after such an edit.
  EXPECT_NE(after.scenes[1].id, first.scenes[0].id);
  EXPECT_EQ(after.characters[0].id, first.characters[0].id);
}

// Formatting and comment marks split a paragraph into runs, and a name or title may be spread over
// several. The runs are joined before the text is interpreted, and the line break inside the cue
// adds nothing to the name: "MA" and "RY" give "MARY".
TEST(EntityCalculation, ReadsTextAndCommentRunsAsOneText) {
  const EntityLists lists = calculateEntities(
      doc({withRuns("heading", {document::makeText("INT. "), document::makeComment("KITCHEN", "comment-1"),
                                document::makeText(" - NIGHT")}),
           withRuns("character", {document::makeText("MA"), document::makeLinebreak(), document::makeText("RY")})}),
      kScript);
  ASSERT_EQ(lists.scenes.size(), 1u);
  EXPECT_EQ(lists.scenes[0].title, "INT. KITCHEN - NIGHT");
  EXPECT_EQ(names(lists.characters), (std::vector<std::string>{"MARY"}));
}

// Three ways to have no usable content: an empty text, JSON that breaks off, and valid JSON with a
// node type the document does not know. The caller gets empty lists in all three cases, not an
// error.
TEST(EntityCalculation, ReturnsEmptyListsForEmptyOrUnreadableContent) {
  EXPECT_EQ(calculateEntities(std::string_view(""), kScript), EntityLists{});
  EXPECT_EQ(calculateEntities(std::string_view("{\"root\":"), kScript), EntityLists{});
  EXPECT_EQ(calculateEntities(std::string_view(R"({"root":{"children":[{"type":"video"}],"type":"root"}})"), kScript),
            EntityLists{});
}

TEST(CommentScenes, AssignsMarksToTheSceneOfTheNearestHeadingWithText) {
  using document::makeComment;
  using document::makeText;
  // Three headings have text, so the scenes are INT. A HALL, INT. B and INT. C. One comment id is
  // used in both the second and third scenes, as when a comment spans a heading.
  const document::Document document =
      doc({withRuns("action", {makeComment("before", "comment-early")}),
           withRuns("heading", {makeText("INT. A "), makeComment("HALL", "comment-in-heading")}),
           withRuns("heading", {makeComment("  ", "comment-empty-heading")}),
           withRuns("action", {makeComment("one", "comment-a")}), heading("INT. B"),
           withRuns("action", {makeComment("two", "comment-spanning")}), heading("INT. C"),
           withRuns("dialogue", {makeText("x "), makeComment("three", "comment-spanning")})});
  const EntityLists lists = calculateEntities(document, kScript);
  const auto assigned = commentScenes(document, lists.scenes);
  // No heading precedes this mark, so its id is missing from the map. Callers must look ids up
  // with that in mind, as at() would throw.
  EXPECT_EQ(assigned.count("comment-early"), 0u);
  EXPECT_EQ(assigned.at("comment-in-heading"), lists.scenes[0].id);
  EXPECT_EQ(assigned.at("comment-empty-heading"), lists.scenes[0].id);  // an empty heading opens no scene
  EXPECT_EQ(assigned.at("comment-a"), lists.scenes[0].id);
  EXPECT_EQ(assigned.at("comment-spanning"), lists.scenes[2].id);  // the last scene its runs reach
  // The scenes passed in are valid, but without a readable document there are no marks to assign.
  EXPECT_TRUE(commentScenes(std::string_view("not json"), lists.scenes).empty());
}

}  // namespace
}  // namespace varlune::analysis
