// An AI answer for a script no editor holds goes into its stored text through the save road; a new version of a scene
// keeps the old text as "Before AI: {title}" first, and an answer that cannot be placed changes nothing.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/app/AiScripts.hpp"
#include "engine/app/tests/AppFixture.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::app::testing {
namespace {

// Five paragraphs in three scenes: scene 1, counted from 0, is the road heading with its one
// action line, and has a neighbour on either side that must survive a replacement.
const std::string kScript = documentOf({{"heading", "INT. HALL - DAY"},
                                        {"action", "Rain."},
                                        {"heading", "EXT. ROAD - NIGHT"},
                                        {"action", "Tyres."},
                                        {"heading", "INT. DINER - DAY"}});

class AiScriptsTest : public AppTest {
 protected:
  // Each test starts with this text as the script's saved content, and with no versions made by
  // the test itself.
  void SetUp() override {
    makeScript("script-1");
    ASSERT_TRUE(services->saveRoad.saveContent("script-1", kScript).success());
  }

  std::string stored() { return services->store.scripts.loadScriptRecord("script-1")->value("content", std::string()); }

  // The ids are calculated from kScript, not from the stored text, so take them before a test
  // changes the script. An index past the last scene throws.
  std::string sceneId(int index) {
    return analysis::calculateEntities(std::string_view(kScript), "script-1").scenes.at(index).id;
  }
};

// The heading equals that of scene 1, so replacing that scene changes its action line alone, while
// appending adds a second scene with the same heading.
const Json kLines = Json::parse(R"([{"type":"heading","content":"EXT. ROAD - NIGHT"},{"type":"action","content":"Sirens."}])");

TEST_F(AiScriptsTest, ANewVersionOfASceneKeepsTheOldTextFirst) {
  auto applied = applyLinesToScript(*services, "script-1", kLines, sceneId(1), std::nullopt);
  ASSERT_TRUE(applied.success()) << applied.error();
  // The whole document is compared, which also shows that the scenes before and after the replaced
  // one stay as they were.
  EXPECT_EQ(stored(), documentOf({{"heading", "INT. HALL - DAY"},
                                  {"action", "Rain."},
                                  {"heading", "EXT. ROAD - NIGHT"},
                                  {"action", "Sirens."},
                                  {"heading", "INT. DINER - DAY"}}));
  auto versions = services->versions.list("script-1");
  ASSERT_TRUE(versions.success());
  ASSERT_EQ(versions.value().size(), 1u);
  EXPECT_EQ(versions.value()[0]["title"], "Before AI: EXT. ROAD - NIGHT");
  // The answer names the version it made, so a caller can find the old text again.
  EXPECT_EQ(versions.value()[0]["id"], applied.value()["versionId"]);
  EXPECT_TRUE(services->replacedScripts.replacedSinceRead("script-1"));
}

TEST_F(AiScriptsTest, NewScenesGoAfterTheLastBlock) {
  // Without a scene id the lines are appended: five blocks plus two make seven, with the new ones
  // at indexes 5 and 6.
  ASSERT_TRUE(applyLinesToScript(*services, "script-1", kLines, std::nullopt, std::nullopt).success());
  const auto document = document::readDocument(stored());
  ASSERT_TRUE(document.success());
  ASSERT_EQ(document.value().blocks.size(), 7u);
  EXPECT_EQ(document::blockText(document.value().blocks[5]), "EXT. ROAD - NIGHT");
  EXPECT_EQ(document::blockText(document.value().blocks[6]), "Sirens.");
  // Appending replaces no text, so no version is kept.
  EXPECT_TRUE(services->versions.list("script-1").value().empty());
}

TEST_F(AiScriptsTest, AnAnswerThatCannotBePlacedChangesNothing) {
  struct Case {
    const char* what;
    Json lines;
    std::optional<std::string> sceneId;
    const char* error;
  };
  // The last two cases hold one line each but end in the same error as the empty array, as neither
  // line can be used.
  const Case cases[] = {
      {"a scene that is gone", kLines, std::string("scene-gone"), "Scene not found"},
      {"no lines", Json::array(), std::nullopt, "No lines to insert"},
      {"an unknown element type", Json::parse(R"([{"type":"shot","content":"x"}])"), std::nullopt, "No lines to insert"},
      {"an empty paragraph", Json::parse(R"([{"type":"action","content":""}])"), std::nullopt, "No lines to insert"},
  };
  // All cases share one script, so a case that wrote anything would also fail the content or
  // version check of those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto applied = applyLinesToScript(*services, "script-1", c.lines, c.sceneId, std::nullopt);
    ASSERT_FALSE(applied.success());
    EXPECT_EQ(applied.error(), c.error);
    EXPECT_EQ(stored(), kScript);
    EXPECT_TRUE(services->versions.list("script-1").value().empty());
  }
  // Kept apart from the table because the loop works on script-1, while this id was never created.
  EXPECT_EQ(applyLinesToScript(*services, "script-none", kLines, std::nullopt, std::nullopt).error(), "Script not found");
}

}  // namespace
}  // namespace varlune::app::testing
