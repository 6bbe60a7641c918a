/*
 * Drives a whole engine from outside, the way a transport does: a request goes in as text, the
 * engine's loop thread handles it, and the test thread waits on a future for the answer text. The
 * same engine is used to check event delivery and the contract check on emitted events. A separate
 * test covers how the data and configuration folders follow the environment variables.
 */
#include "engine/bridge/AppFolders.hpp"
#include "engine/bridge/Engine.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace varlune::bridge {
namespace {

// The process id in the name keeps test processes that run side by side apart. Leftovers are
// removed but the folder is not created, because creating it is the engine's part and is tested
// below.
std::filesystem::path freshFolder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() / ("varlune-engine-test-" + name + "-" +
                                                         std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  return folder;
}

class EngineTest : public ::testing::Test {
 protected:
  // Turns the asynchronous call into a blocking one. The callback refers to the local promise,
  // which is sound because get() does not return before the callback has set the value. The thread
  // that answered is kept in answerThread for the test that asks where answers come from.
  Json call(std::string request) {
    std::promise<std::pair<std::string, std::thread::id>> answered;
    engine.call(std::move(request), [&](std::string answer) {
      answered.set_value({std::move(answer), std::this_thread::get_id()});
    });
    auto [text, thread] = answered.get_future().get();
    answerThread = thread;
    return Json::parse(text);
  }

  // Has to stay above the engine, whose data folder is built from it: members are initialised in
  // the order of their declaration.
  std::filesystem::path folder = freshFolder("calls");
  Engine engine{folder / "profile"};
  std::thread::id answerThread;
};

TEST_F(EngineTest, CreatesItsDataFolderAndRegistersTheFirstAreas) {
  // Neither "profile" nor the folder around it existed before, so the engine has to create both
  // levels.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "profile"));
  auto names = engine.methodNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "engine.version"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "config.table"), names.end());
}

TEST_F(EngineTest, AnswersTheVersionOnTheLoopThread) {
  Json answer = call(R"({"id": 1, "method": "engine.version"})");
  EXPECT_EQ(answer["id"], 1);
  EXPECT_EQ(answer["result"]["version"], "1.0.9");
  EXPECT_EQ(answer["result"]["name"], "Varlune");
  bool onLoop = false;
  // The loop compares its own thread id with the one that gave the answer; runAndWait returns
  // after the task is done, so onLoop can be read without a lock.
  engine.loop().runAndWait([&] { onLoop = std::this_thread::get_id() == answerThread; });
  EXPECT_TRUE(onLoop);
}

// Needs VARLUNE_SOURCE_DIR in the environment, as the served table is compared with the
// configuration file in the source tree. The last check ties the compiled constant to the same
// table.
TEST_F(EngineTest, ServesTheConfigurationTableItWasBuiltWith) {
  Json answer = call(R"({"id": "c", "method": "config.table", "params": {}})");
  std::ifstream file(std::string(std::getenv("VARLUNE_SOURCE_DIR")) + "/engine/config/configuration.json");
  Json onDisk = Json::parse(file);
  EXPECT_EQ(answer["result"], onDisk);
  EXPECT_EQ(answer["result"]["SAVE_DEBOUNCE_TIME"], config::SAVE_DEBOUNCE_TIME);
}

// Text that is not JSON, or not an object, still gets a proper answer with an error code. An error
// answer carries a message and has no "result" beside it.
TEST_F(EngineTest, RefusesTextThatIsNoCallAndUnknownOrBadCalls) {
  struct Case {
    std::string request;
    std::string code;
  };
  for (const Case& c : std::vector<Case>{
           {"not json", "invalid_params"},
           {R"([1, 2])", "invalid_params"},
           {R"({"id": 2, "method": "engine.shutdown"})", "unknown_method"},
           {R"({"id": 3, "method": "engine.version", "params": {"verbose": true}})", "invalid_params"},
           {R"({"id": 4, "method": "config.table", "params": "all"})", "invalid_params"},
       }) {
    Json answer = call(c.request);
    EXPECT_EQ(answer["error"]["code"], c.code) << c.request;
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty()) << c.request;
    EXPECT_FALSE(answer.contains("result")) << c.request;
  }
}

TEST_F(EngineTest, AnswersATextCallWhoseMethodFinishesAfterItsTask) {
  // The PDF is made on a worker thread and answered from a later loop task: the text answer must still reach the
  // caller (the loopback server's transport), several times over so a dangling answer path cannot pass by luck.
  document::Document script;
  // One heading is enough content for the export to succeed.
  script.blocks.push_back(document::makeScriptParagraph("heading", "INT. KITCHEN - NIGHT"));
  const Json request{{"id", 7}, {"method", "interchange.exportPdf"},
                     {"params", {{"document", document::writeDocument(script)}, {"title", "Kitchen"}}}};
  for (int round = 0; round < 5; ++round) {
    Json answer = call(request.dump());
    EXPECT_EQ(answer["id"], 7);
    EXPECT_EQ(answer["result"]["success"], true) << answer.dump();
  }
}

TEST_F(EngineTest, DeliversEventsToEverySubscriberUntilItLeaves) {
  std::vector<std::string> first, second;
  // The first subscriber leaves between the two events and so sees one of them. The second keeps
  // its subscription and sees both, with their data.
  auto a = engine.events().subscribe([&](std::string_view event, const Json&) { first.emplace_back(event); });
  engine.events().subscribe([&](std::string_view event, const Json& data) {
    second.push_back(std::string(event) + ":" + data.dump());
  });
  // Events are emitted on the loop thread, and runAndWait returns only when the handlers have run,
  // so the vectors can be read here afterwards.
  engine.loop().runAndWait([&] { engine.events().emit("sync.scriptsReplaced", Json{{"scriptIds", {"s1"}}}); });
  engine.events().unsubscribe(a);
  engine.loop().runAndWait([&] { engine.events().emit("sync.scriptsReplaced", Json{{"scriptIds", {"s2"}}}); });
  EXPECT_EQ(first, std::vector<std::string>{"sync.scriptsReplaced"});
  EXPECT_EQ(second, (std::vector<std::string>{R"(sync.scriptsReplaced:{"scriptIds":["s1"]})",
                                              R"(sync.scriptsReplaced:{"scriptIds":["s2"]})"}));
  // An event the contract does not describe, or with other data, fails in the tests instead of going out.
  EXPECT_THROW(engine.events().emit("sync.status", Json{{"state", "idle"}}), std::logic_error);
  // The event name is known but its data has "scripts" where "scriptIds" belongs. The check throws
  // before anything is delivered, so the second subscriber still holds two entries.
  EXPECT_THROW(engine.events().emit("sync.scriptsReplaced", Json{{"scripts", {"s1"}}}), std::logic_error);
  EXPECT_EQ(second.size(), 2u);
}

TEST(AppFoldersTest, FollowTheEnvironment) {
  const char* savedData = std::getenv("VARLUNE_DATA_DIR");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string restoreData = savedData ? savedData : "";
  ::setenv("VARLUNE_DATA_DIR", "/tmp/varlune-second-profile", 1);
  // VARLUNE_DATA_DIR is taken as it stands, without the application's name appended; the XDG
  // folders below get it as a subfolder.
  EXPECT_EQ(defaultDataFolder(), "/tmp/varlune-second-profile");
  ::unsetenv("VARLUNE_DATA_DIR");
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
  EXPECT_EQ(defaultDataFolder(), "/tmp/xdg-data/com.peltrove.varlune");
  EXPECT_EQ(configFolder(), "/tmp/xdg-config/com.peltrove.varlune");
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/tmp/home", 1);
  // A relative XDG_CONFIG_HOME is ignored, so the answer falls back to .config under HOME.
  EXPECT_EQ(configFolder(), "/tmp/home/.config/com.peltrove.varlune");
  if (savedData) ::setenv("VARLUNE_DATA_DIR", restoreData.c_str(), 1);
}

}  // namespace
}  // namespace varlune::bridge
