// The workspace calls through a real engine, as the interface makes them: start-up, opening, and the save road
// under calls arriving from several threads at once.
#include "engine/bridge/Engine.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace varlune::bridge {
namespace {

// Each test gets its own engine, working in a temporary folder whose name carries the process id
// so that test programs running side by side share no stored data.
class WorkspaceMethodsTest : public ::testing::Test {
 protected:
  WorkspaceMethodsTest() {
    std::filesystem::remove_all(folder);
  }
  ~WorkspaceMethodsTest() override { std::filesystem::remove_all(folder); }

  // Turns the callback into a plain return: the answer goes into a promise and this thread blocks
  // until it arrives, with no time limit. The callback refers to the local promise, which that
  // wait keeps alive.
  Json result(const std::string& method, Json params = Json::object()) {
    std::promise<Json> answered;
    engine->call(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                 [&](Json answer) { answered.set_value(std::move(answer)); });
    Json answer = answered.get_future().get();
    // EXPECT because gtest's fatal ASSERT needs a function returning void. After a failed call the
    // non-const lookup below adds and returns a null, and the caller's own checks go on from that.
    EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
    return answer["result"];
  }

  // Builds a stored text with one heading whose number tells which save it came from: heading(25)
  // gives "INT. ROOM 25 - DAY".
  static std::string heading(int n) {
    document::Document document;
    document.blocks.push_back(document::makeScriptParagraph("heading", "INT. ROOM " + std::to_string(n) + " - DAY"));
    return document::writeDocument(document);
  }

  // Declared before the engine because members are initialised in order of declaration and the
  // engine is built from this path.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varlune-workspace-methods-" + std::to_string(::getpid()));
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(folder);
};

TEST_F(WorkspaceMethodsTest, StartsAFirstRunWithTheSampleOpenAndKeepsItAcrossARestart) {
  const std::string userId = result("identity.anonymousUserId")["userId"];
  const Json sample = result("workspace.ensureSampleProject", {{"userId", userId}});
  ASSERT_EQ(sample["created"], true);
  EXPECT_EQ(result("workspace.ensureSampleProject", {{"userId", userId}})["created"], false);

  const Json tree = result("projects.loadTree", {{"userId", userId}});
  ASSERT_EQ(tree["privateProjects"].size(), 1u);
  EXPECT_EQ(tree["privateProjects"][0]["scripts"][0]["scenes"].size(), 9u);

  // The new engine gets the same folder, so the user id and the nine scenes checked below must
  // have outlived the first engine.
  engine = std::make_unique<Engine>(folder);
  EXPECT_EQ(result("identity.anonymousUserId")["userId"], userId);
  const Json opened = result("scripts.load", {{"id", sample["scriptId"]}});
  EXPECT_EQ(opened["documentStatus"], "ok");
  EXPECT_EQ(opened["scenes"].size(), 9u);
}

TEST_F(WorkspaceMethodsTest, RunsSavesOneAtATimeSoTheStoredRecordsAlwaysMatchTheStoredText) {
  const std::string userId = result("identity.anonymousUserId")["userId"];
  const std::string scriptId = result("workspace.ensureSampleProject", {{"userId", userId}})["scriptId"];
  std::mutex mutex;
  std::vector<std::string> events;
  auto subscription = engine->events().subscribe([&](std::string_view event, const Json& data) {
    std::lock_guard lock(mutex);
    if (event == "scripts.saved") events.push_back(data["entities"]["scenes"][0]["title"]);
  });

  // Four writers' threads, ten saves each, all in flight at once.
  constexpr int kThreads = 4;
  constexpr int kSaves = 10;
  std::vector<std::string> answered;  // scene titles in the order the answers were sent
  std::condition_variable done;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSaves; ++i) {
        // Runs from 0 to 39 without repeats, so a title belongs to one save: thread 2 at i = 5
        // sends 25.
        const int n = t * kSaves + i;
        engine->call(Json{{"id", n},
                          {"method", "scripts.saveContent"},
                          {"params", {{"scriptId", scriptId}, {"content", heading(n)}}}},
                     [&](Json answer) {
                       std::lock_guard lock(mutex);
                       // A failed save is recorded too, so the count still reaches 40 and the
                       // comparison below shows the failure instead of the wait running out.
                       answered.push_back(answer.contains("result")
                                              ? answer["result"]["entities"]["scenes"][0]["title"].get<std::string>()
                                              : "failed: " + answer.dump());
                       done.notify_all();
                     });
      }
    });
  }
  // Joining proves only that the calls were made; their answers may still be coming, hence the
  // wait.
  for (auto& thread : threads) thread.join();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30),
                              [&] { return answered.size() == static_cast<std::size_t>(kThreads * kSaves); }));
  }
  engine->events().unsubscribe(subscription);

  EXPECT_EQ(events, answered) << "each save is announced once, in the order the saves ran";
  const Json opened = result("scripts.load", {{"id", scriptId}});
  ASSERT_EQ(opened["scenes"].size(), 1u) << "the sample's nine scenes were replaced by the last save's one";
  // Which save runs last depends on thread timing, so the title comes from the last answer and not
  // from number 39.
  EXPECT_EQ(opened["scenes"][0]["title"], answered.back()) << "the stored scene is the last stored text's";
  EXPECT_NE(opened["content"].get<std::string>().find(answered.back()), std::string::npos);
}

}  // namespace
}  // namespace varlune::bridge
