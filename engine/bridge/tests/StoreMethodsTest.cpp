// The store's bridge methods, dispatched as JSON calls against a real database in a temporary folder.
#include "engine/bridge/Engine.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/config/Configuration.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

namespace varlune::bridge {
namespace {

// Swallows the events the services emit, since these tests look only at answers and stored data.
class NoEvents final : public EventSink {
 public:
  void emit(std::string_view, const nlohmann::ordered_json&) override {}
};

// Gives each test its own data folder, services and method table, so no stored value carries over
// from one test to another.
class StoreMethodsTest : public ::testing::Test {
 protected:
  StoreMethodsTest() {
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a mutable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "varlune-store-methods-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    runtime = std::make_unique<app::AppServices>(folder / "data", clock, events);
    registerStoreAreas(table, *runtime);
    registerWorkspaceMethods(table, *runtime);
  }
  ~StoreMethodsTest() override {
    // The services go before the folder is deleted, so the database is not removed while they
    // still use it.
    runtime.reset();
    std::filesystem::remove_all(folder);
  }
  // The callback writes to a local, so this works only because dispatch answers before it returns.
  // Each call gets a new id.
  Json call(const std::string& method, Json params = Json::object()) {
    Json answer;
    table.dispatch(Json{{"id", ++id}, {"method", method}, {"params", std::move(params)}},
                   [&](Json a) { answer = std::move(a); });
    return answer;
  }
  // For calls expected to succeed. The check does not stop the test: on an error answer, indexing
  // the missing key yields null, so a null comparison in the caller could still pass while this
  // line reports the failure.
  Json result(const std::string& method, Json params = Json::object()) {
    Json answer = call(method, std::move(params));
    EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
    return answer["result"];
  }

  std::filesystem::path folder;
  // The clock and the event sink are declared before the runtime that receives them, so they are
  // destroyed after it.
  ManualScheduler clock;
  NoEvents events;
  std::unique_ptr<app::AppServices> runtime;
  MethodTable table;
  int id = 0;
};

TEST_F(StoreMethodsTest, KeepsKeyValues) {
  // An absent key is answered with a null result, not with an error; the same holds after a
  // removal.
  EXPECT_TRUE(result("kv.get", {{"key", "theme"}}).is_null());
  EXPECT_EQ(result("kv.set", {{"key", "theme"}, {"value", "dark"}}), true);
  EXPECT_EQ(result("kv.get", {{"key", "theme"}}), "dark");
  EXPECT_EQ(result("kv.remove", {{"key", "theme"}}), true);
  EXPECT_TRUE(result("kv.get", {{"key", "theme"}}).is_null());
  // The value must be a string. A number is refused as a bad parameter, whereas the reserved keys
  // below are well-formed calls that fail with kFailed.
  EXPECT_EQ(call("kv.set", {{"key", "theme"}, {"value", 3}})["error"]["code"], kInvalidParams);
  // The engine's own keys (the anonymous id, the signed-in user, the session's name) are refused either way.
  const std::string anonymousId = result("identity.anonymousUserId")["userId"];
  for (const char* key : {"varlune_anonymous_user_id", "varlune_auth_user", "varlune_auth_session"}) {
    EXPECT_EQ(call("kv.get", {{"key", key}})["error"]["code"], kFailed) << key;
    EXPECT_EQ(call("kv.set", {{"key", key}, {"value", "user-forged"}})["error"]["code"], kFailed) << key;
    EXPECT_EQ(call("kv.remove", {{"key", key}})["error"]["code"], kFailed) << key;
  }
  // The refused set and remove must also have left the stored id untouched.
  EXPECT_EQ(result("identity.anonymousUserId")["userId"], anonymousId);
}

TEST_F(StoreMethodsTest, RunsTheScriptLifecycle) {
  ASSERT_EQ(result("projects.save", {{"fields", {{"id", "project-1b9d6bcd-bbf"}, {"name", "Pilot"},
                                                 {"isPrivate", true}, {"userId", "user-1"}}}})["syncStatus"],
            "pending");
  // Three hundred headings serve two checks below: the text is long enough to be stored
  // compressed, and each heading yields one scene record.
  document::Document tree;
  for (int i = 0; i < 300; ++i) tree.blocks.push_back(document::makeScriptParagraph("heading", "INT. HOUSE - DAY"));
  const std::string document = document::writeDocument(tree);
  // A script's text goes only through the save road, which stores its derived records with it.
  const Json withText = call("scripts.save", {{"fields", {{"id", "script-1"}, {"title", "Pilot"},
                                                          {"projectId", "project-1b9d6bcd-bbf"},
                                                          {"content", document}}}});
  // The refusal is the handler's, and the same fields without content are accepted next.
  EXPECT_EQ(withText["error"]["code"], kFailed);
  EXPECT_EQ(result("scripts.save", {{"fields", {{"id", "script-1"}, {"title", "Pilot"},
                                                {"projectId", "project-1b9d6bcd-bbf"}}}})["title"],
            "Pilot");
  ASSERT_TRUE(result("scripts.saveContent", {{"scriptId", "script-1"}, {"content", document}}).is_object());
  // The raw record shows the compressed form, while scripts.load gives back the text exactly as it
  // was saved.
  EXPECT_EQ(result("records.get", {{"collection", "scripts"}, {"id", "script-1"}})["isCompressed"], true);
  EXPECT_EQ(result("scripts.load", {{"id", "script-1"}})["content"], document);
  EXPECT_EQ(result("scripts.toggleFavorite", {{"id", "script-1"}, {"isFavorite", true}}), true);
  EXPECT_EQ(result("scripts.list", {{"projectId", "project-1b9d6bcd-bbf"}})[0]["isFavorite"], true);
  // Listings leave the text out; only loading a script brings it.
  EXPECT_FALSE(result("scripts.list", {{"projectId", "project-1b9d6bcd-bbf"}})[0].contains("content"));

  // Adds a scene by hand beside those derived from the text, which makes 300 + 1 = 301.
  ASSERT_TRUE(result("records.save", {{"collection", "scenes"}, {"fields", {{"id", "scene-1"}, {"number", 1}, {"title", "INT. HOUSE - DAY"},
                                                 {"documentOrder", 0}, {"scriptId", "script-1"}}}})
                  .is_object());
  EXPECT_EQ(result("scenes.load", {{"scriptId", "script-1"}}).size(), 301u) << "the text's 300 scenes and this one";
  EXPECT_EQ(result("scenes.updateColor", {{"id", "scene-1"}, {"color", "red"}}), true);

  // Into the trash, the project record lost, restored: the project comes back under its id.
  EXPECT_EQ(result("scripts.trash", {{"id", "script-1"}}), true);
  EXPECT_EQ(result("scripts.loadTrashed").size(), 1u);
  // Removes the project while its script is in the trash, so the restore finds no project to
  // return to and has to create one.
  EXPECT_EQ(result("records.remove", {{"collection", "projects"}, {"id", "project-1b9d6bcd-bbf"}}), true);
  const Json restored = result("scripts.restore", {{"id", "script-1"}});
  EXPECT_EQ(restored["success"], true);
  EXPECT_EQ(restored["recreatedProjectId"], "project-1b9d6bcd-bbf");
  // The name "Pilot" was lost with the old record; the recreated project is named after a part of
  // its id instead.
  EXPECT_EQ(result("projects.get", {{"id", "project-1b9d6bcd-bbf"}})["name"], "1b9d6bcd");

  EXPECT_EQ(result("scripts.deleteForever", {{"id", "script-1"}}), true);
  EXPECT_TRUE(result("scripts.load", {{"id", "script-1"}}).is_null());
  // Deleting the script for good takes all its scenes along, including the one added by hand.
  EXPECT_TRUE(result("scenes.load", {{"scriptId", "script-1"}}).empty());

  // Every one of those writes left its change item once the batch was written.
  clock.advance(config::SYNC_BATCH_FLUSH_DELAY);
  // The queue is counted in the database directly because the bridge refuses sync_queue as a
  // collection. The manual clock had to be advanced first, since change items are written in
  // delayed batches. Nine is a lower bound, not an exact count.
  auto queued = runtime->data().value()->store.database.count(store::Collection::SyncQueue);
  EXPECT_GE(queued.value(), 9u);
}

TEST_F(StoreMethodsTest, AnswersFailuresAsErrors) {
  // A missing id comes back as kInternal, the code a thrown exception gets, while the field of the
  // wrong type below is reported as kFailed.
  const Json noId = call("scripts.save", {{"fields", {{"title", "x"}}}});
  EXPECT_EQ(noId["error"]["code"], kInternal);
  EXPECT_EQ(noId["error"]["message"], "Script ID is required");

  const Json invalid = call("records.save", {{"collection", "projects"}, {"fields", {{"id", "p"}, {"name", 3}, {"isPrivate", true}, {"userId", "u"}}}});
  EXPECT_EQ(invalid["error"]["code"], kFailed);
  EXPECT_EQ(invalid["error"]["message"], "projects: field 'name' must be a string");

  // The store does have this collection, but the bridge answers as if it did not, so callers
  // cannot write queue items themselves.
  const Json queue = call("records.save", {{"collection", "sync_queue"}, {"fields", {{"id", "q"}}}});
  EXPECT_EQ(queue["error"]["message"], "unknown collection 'sync_queue'");
}

TEST_F(StoreMethodsTest, ReportsAFailedOpeningAndTriesAgainOnTheNextCall) {
  // The fixture's table was registered with the services replaced here, so this test fills a fresh
  // table for the new ones.
  runtime = std::make_unique<app::AppServices>(folder / "blocked", clock, events);
  MethodTable fresh;
  registerStoreAreas(fresh, *runtime);
  // The temporary stream closes at the end of the statement, so the blocking file exists before
  // the first call tries to open the database.
  std::ofstream(folder / "blocked") << "a file where the data folder should be";
  Json answer;
  fresh.dispatch(Json{{"id", 1}, {"method", "kv.get"}, {"params", {{"key", "theme"}}}},
                 [&](Json a) { answer = std::move(a); });
  EXPECT_EQ(answer["error"]["code"], kFailed);

  // The same services and table are used again: a failed opening must not be remembered. The key
  // was never set, so only the presence of a result is checked, not its value.
  std::filesystem::remove(folder / "blocked");
  fresh.dispatch(Json{{"id", 2}, {"method", "kv.get"}, {"params", {{"key", "theme"}}}},
                 [&](Json a) { answer = std::move(a); });
  EXPECT_TRUE(answer.contains("result")) << answer.dump();
}

// Through the engine as the transports run it: the database lives in the engine's data folder.
TEST_F(StoreMethodsTest, TheEngineOpensTheDatabaseInItsDataFolder) {
  // Uses a folder of its own, apart from the fixture's services, which stay alive during this
  // test.
  Engine engine(folder / "profile");
  // Turns the callback into a blocking call, whichever thread the answer arrives on. There is no
  // time limit, so an answer that never came would hang the test.
  const auto send = [&engine](Json request) {
    std::promise<Json> answered;
    engine.call(std::move(request), [&](Json answer) { answered.set_value(std::move(answer)); });
    return answered.get_future().get();
  };
  const Json opened = send({{"id", 1}, {"method", "store.open"}});
  EXPECT_EQ(opened["result"]["file"], (folder / "profile" / store::LocalDatabase::kFileName).string());
  // This key shares its prefix with the reserved ones yet is accepted, so the refusal does not
  // cover the whole prefix.
  EXPECT_EQ(send({{"id", 2}, {"method", "kv.set"}, {"params", {{"key", "varlune_lang"}, {"value", "fr"}}}})["result"],
            true);
  EXPECT_EQ(send({{"id", 3}, {"method", "kv.get"}, {"params", {{"key", "varlune_lang"}}}})["result"], "fr");
}

}  // namespace
}  // namespace varlune::bridge
