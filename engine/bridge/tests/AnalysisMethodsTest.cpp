// The analysis area answered through the method table, as the interface calls it.
#include "engine/bridge/areas/AnalysisMethods.hpp"
#include "engine/bridge/areas/SearchMethods.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include <gtest/gtest.h>

namespace varlune::bridge {
namespace {

class NoEvents final : public EventSink {
 public:
  void emit(std::string_view, const nlohmann::ordered_json&) override {}
};

// A four-paragraph script whose exact words the expectations below depend on: the dialogue has 4
// words and the action 2. The action text is a comment run marked "comment-1", so the same script
// also serves the lookup of a comment's scene. Changing a word here changes the statistics and the
// search offset.
std::string sampleScript() {
  document::Document document;
  document.blocks.push_back(document::makeScriptParagraph("heading", "INT. KITCHEN - NIGHT"));
  document.blocks.push_back(document::makeScriptParagraph("character", "MARY (V.O.)"));
  document.blocks.push_back(document::makeScriptParagraph("dialogue", "Where is the kettle?"));
  document::Block marked = document::makeScriptParagraph("action");
  marked.runs.push_back(document::makeComment("Steam rises.", "comment-1"));
  document.blocks.push_back(marked);
  return document::writeDocument(document);
}

// Builds the analysis and search areas over a real database in a temporary folder, with a manual
// clock, so that debounced work runs only when a test advances the scheduler.
class AnalysisMethodsTest : public ::testing::Test {
 protected:
  AnalysisMethodsTest() {
    auto opened = store::Database::open(folder.path() / "bridge.sqlite", scheduler.nowMs());
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // opening is thrown and GoogleTest reports it as the failure of the test.
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
    registerAnalysisMethods(table, calculator);
    // Search receives a function that hands out the store, not the store itself. The pointers in
    // it lead to members of this fixture and stay valid as long as the test runs.
    registerSearchMethods(table, [this]() -> Result<SearchStore> {
      return SearchStore{database.get(), &contents, &texts};
    });
  }

  // Returns the answers given during dispatch. The callback refers to the local vector, so this
  // helper suits methods that answer at once; a method that answers later needs a vector that
  // outlives the dispatch, as the debounce test keeps.
  std::vector<Json> call(const std::string& method, Json params) {
    std::vector<Json> answers;
    table.dispatch(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                   [&answers](Json answer) { answers.push_back(std::move(answer)); });
    return answers;
  }

  // The order of the members matters: the folder is destroyed last, after the database in it has
  // closed, and the scheduler exists before the calculator and the content manager that are built
  // on it.
  store::testing::TempFolder folder;
  ManualScheduler scheduler;
  NoEvents events;
  analysis::EntityCalculator calculator{scheduler};
  MethodTable table;
  std::unique_ptr<store::Database> database;
  store::ContentManager contents{scheduler};
  analysis::FoldedTextCache texts{analysis::kFoldedTextBytes};
};

// The lists hold cleaned names: "MARY (V.O.)" is the character MARY, and "INT. KITCHEN - NIGHT"
// gives the location KITCHEN. The excerpt of the scene comes from its action paragraph, not from
// the dialogue before it.
TEST_F(AnalysisMethodsTest, CalculatesEntitiesAndTheSceneOfEachComment) {
  const auto answers = call("analysis.calculateEntities", {{"content", sampleScript()}, {"scriptId", "script-1"}});
  ASSERT_EQ(answers.size(), 1u);
  const Json& lists = answers[0]["result"];
  EXPECT_EQ(lists["scenes"][0]["title"], "INT. KITCHEN - NIGHT");
  EXPECT_EQ(lists["scenes"][0]["excerpt"], "Steam rises.");
  EXPECT_EQ(lists["characters"][0]["name"], "MARY");
  EXPECT_EQ(lists["locations"][0]["name"], "KITCHEN");
  EXPECT_EQ(lists["props"], Json::array());

  // The scenes of the first answer are handed back in, so the comment must map to the very id that
  // the entity lists gave its scene.
  const auto scenes = call("analysis.commentScenes", {{"content", sampleScript()}, {"scenes", lists["scenes"]}});
  EXPECT_EQ(scenes.at(0)["result"]["comment-1"], lists["scenes"][0]["id"]);
}

// Two requests for the same script arrive before the clock moves. The second replaces the first,
// which is answered null at once so that its caller is not left waiting; the second is answered
// when the debounce time has passed, here with the empty lists of an empty script.
TEST_F(AnalysisMethodsTest, AnswersOnlyTheLastDebouncedRequestWithLists) {
  std::vector<Json> first;
  std::vector<Json> second;
  table.dispatch(Json{{"id", 1}, {"method", "analysis.requestEntities"},
                      {"params", {{"content", sampleScript()}, {"scriptId", "script-1"}}}},
                 [&](Json answer) { first.push_back(std::move(answer)); });
  table.dispatch(Json{{"id", 2}, {"method", "analysis.requestEntities"},
                      {"params", {{"content", ""}, {"scriptId", "script-1"}}}},
                 [&](Json answer) { second.push_back(std::move(answer)); });
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0]["result"].is_null());  // replaced before it ran
  EXPECT_TRUE(second.empty());
  scheduler.advance(config::ENTITY_CALC_DEBOUNCE_TIME);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["result"]["scenes"], Json::array());
}

TEST_F(AnalysisMethodsTest, ComputesStatisticsWithOrWithoutEntityLists) {
  const auto computed = call("analysis.statistics", {{"content", sampleScript()}, {"scriptId", "script-1"}});
  const Json& figures = computed.at(0)["result"];
  EXPECT_EQ(figures["totalWords"], 6);  // 4 dialogue words and 2 action words
  // 4 of 6 words are dialogue, which is 66.7 percent and is answered rounded to 67.
  EXPECT_EQ(figures["dialoguePercentage"], 67);
  EXPECT_EQ(figures["characterDialogueStats"][0]["wordCount"], 4);
  EXPECT_EQ(figures["runtimeText"], "1 min");

  // With empty content the one scene can only come from the list passed in, which shows that given
  // lists are used instead of being calculated again.
  const auto given = call("analysis.statistics", {{"content", ""}, {"scenes", Json::array({{{"title", "A"}}})},
                                                  {"characters", Json::array()}});
  EXPECT_EQ(given.at(0)["result"]["totalScenes"], 1);
  EXPECT_EQ(given.at(0)["result"]["totalWords"], 0);

  const auto refused = call("analysis.statistics", {{"content", 5}});
  EXPECT_EQ(refused.at(0)["error"]["code"], kInvalidParams);
}

// The script title "Kettle" contains the query as well, yet one result is expected: the place in
// the dialogue, titled by its scene heading. In "Where is the kettle?" the word begins at offset
// 13, counted from zero.
TEST_F(AnalysisMethodsTest, SearchesTheStoredScriptsOfTheUser) {
  const auto outcome = database->write([&](store::Writer& writer) {
    writer.put(store::Collection::Projects, {{"id", "project-1"}, {"name", "Shorts"}, {"isPrivate", true},
                                             {"userId", "user-1"}, {"syncStatus", "pending"},
                                             {"localModifiedAt", 1}});
    writer.put(store::Collection::Scripts, {{"id", "script-1"}, {"title", "Kettle"}, {"projectId", "project-1"},
                                            {"content", sampleScript()}, {"syncStatus", "pending"},
                                            {"localModifiedAt", 1}});
  });
  ASSERT_TRUE(outcome.status.success()) << outcome.status.error();
  const auto answers = call("search.run", {{"query", "kettle"}, {"userId", "user-1"}, {"activeScriptId", nullptr}});
  const Json& results = answers.at(0)["result"];
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["type"], "script");
  EXPECT_EQ(results[0]["title"], "INT. KITCHEN - NIGHT");
  EXPECT_EQ(results[0]["matchedText"], "kettle");
  EXPECT_EQ(results[0]["matchIndex"], 2);
  EXPECT_EQ(results[0]["projectName"], "Shorts");
  EXPECT_EQ(results[0]["selection"]["startOffset"], 13);
  // A query of a single letter is answered with an empty list, although the stored script contains
  // that letter.
  EXPECT_EQ(call("search.run", {{"query", "k"}, {"userId", "user-1"}}).at(0)["result"], Json::array());
}

}  // namespace
}  // namespace varlune::bridge
