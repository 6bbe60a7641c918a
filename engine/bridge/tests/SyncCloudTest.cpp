// Two devices of one writer (two engines over two data folders) against the real stand-in on PostgreSQL
// (cloud/tests/with-cloud.sh), with the fault proxy between device A and the stand-in.
#include "engine/account/tests/FaultProxy.hpp"
#include "engine/bridge/Engine.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/store/Database.hpp"
#include "engine/sync/SyncEngine.hpp"
#include "engine/sync/WireNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include <csignal>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace varlune::bridge {
namespace {

using Proxy = varlune::testing::FaultProxy;
using namespace std::chrono_literals;

// An unset variable reads as an empty string, which lets SetUp test for it with empty().
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Takes the digits after the last colon, so host:8000 gives 8000. The URL must name its port:
// without one the last colon is the scheme's, and stoi throws.
int portOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// Returns 0 only if every statement succeeded, because ON_ERROR_STOP makes psql exit with an error
// code. The SQL sits inside a double-quoted shell argument, so it may hold single quotes but no
// double quotes, dollar signs or backticks.
int adminSql(const std::string& sql) {
  const std::string command =
      "psql \"" + environment("VARLUNE_CLOUD_ADMIN_DSN") + "\" -X -q -v ON_ERROR_STOP=1 -c \"" + sql + "\" >/dev/null";
  return std::system(command.c_str());
}

// Each scene is a heading followed by one action paragraph, so the default of 3 scenes gives 6
// blocks. The headings depend only on the scene number, so two texts with different words differ
// in their action lines alone.
std::string scriptText(const std::string& words, int scenes = 3) {
  document::Document tree;
  for (int i = 0; i < scenes; ++i) {
    tree.blocks.push_back(document::makeScriptParagraph("heading", "INT. ROOM " + std::to_string(i) + " - DAY"));
    tree.blocks.push_back(document::makeScriptParagraph("action", words));
  }
  return document::writeDocument(tree);
}

// The timestamps are constants and the mark id is derived from the note's id (note-1 gets
// mark-note-1), so the same arguments build the same note every time.
Json note(const std::string& id, const std::string& scriptId, const std::string& content) {
  return Json{{"id", id},           {"scriptId", scriptId},    {"content", content},   {"color", "yellow"},
              {"inlineMarkId", "mark-" + id}, {"createdBy", "writer"}, {"createdByName", "Writer"},
              {"createdAt", 1'700'000'000'000}, {"updatedAt", 1'700'000'000'000}};
}

// One device: an engine over its own data folder, with the events it sent.
class Device {
 public:
  Device(std::filesystem::path folder, std::string url) : folder_(std::move(folder)), url_(std::move(url)) { start(); }
  ~Device() { stop(); }

  // Also serves as a restart, since it stops a running engine first. The URL variable belongs to
  // the whole process, so it is set just before this device's engine is built; device A and device
  // B can then use different URLs side by side.
  void start() {
    stop();
    setenv("VARLUNE_SUPABASE_URL", url_.c_str(), 1);
    engine_ = std::make_unique<Engine>(folder_);
    // The callback comes from the engine's side while the test thread reads, so the list is
    // guarded by the mutex, and each event wakes a waiting waitFor.
    subscription_ = engine_->events().subscribe([this](std::string_view event, const Json& data) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), data);
      changed_.notify_all();
    });
  }
  // Does nothing when the engine is already gone, so the destructor can call it after an explicit
  // stop. The lock is taken only after the engine is destroyed: holding it during shutdown could
  // block a callback that wants it. Events and cursor are cleared together, so a restarted device
  // begins with an empty history.
  void stop() {
    if (!engine_) return;
    engine_->events().unsubscribe(subscription_);
    engine_.reset();
    std::lock_guard lock(mutex_);
    events_.clear();
    seen_ = 0;
  }

  Json call(const std::string& method, Json params = Json::object()) {
    // Shared with the callback because a timeout lets this method return while the engine may
    // still answer later; the promise must outlive the call for that case.
    auto answered = std::make_shared<std::promise<Json>>();
    engine_->call(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                  [answered](Json answer) { answered->set_value(std::move(answer)); });
    auto future = answered->get_future();
    if (future.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << method << " never answered";
      // Becomes a null Json, so a caller that indexes it reads null and its own checks fail.
      return nullptr;
    }
    Json answer = future.get();
    EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
    return answer["result"];
  }

  // Waits for an event whose data holds field == value; events seen before `from` do not count.
  std::optional<Json> waitFor(const std::string& event, const std::string& field, const Json& value,
                              std::chrono::seconds limit = 60s) {
    std::unique_lock lock(mutex_);
    std::optional<Json> found;
    // The search starts at the cursor and a match moves the cursor just past it, so one event
    // cannot satisfy two waits and earlier events are skipped for good. With a match at index 1,
    // the next search begins at index 2. Waits must therefore follow the order of the events. On a
    // timeout the cursor stays where it was and the result is empty.
    changed_.wait_for(lock, limit, [&] {
      for (std::size_t i = seen_; i < events_.size(); ++i) {
        const auto& [name, data] = events_[i];
        if (name == event && data.contains(field) && data[field] == value) {
          found = data;
          seen_ = i + 1;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // Counts from the engine's start and ignores the cursor, so events already waited for or
  // forgotten are included.
  std::size_t count(const std::string& event) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(events_.begin(), events_.end(), [&](const auto& entry) { return entry.first == event; }));
  }
  void forgetEvents() {
    std::lock_guard lock(mutex_);
    // Only the cursor moves; the events stay in the list and count still sees them.
    seen_ = events_.size();
  }

  // Asks for runs until the queue is empty (or the limit passes); answers the last status.
  Json drain(std::chrono::seconds limit = 120s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Json status;
    while (std::chrono::steady_clock::now() < until) {
      status = call("sync.status");
      // An empty queue alone is not enough, as a run may still be under way; both conditions must
      // hold in the same status answer.
      if (status["pending"] == 0 && status["syncInProgress"] == false) return status;
      call("sync.run");
      std::this_thread::sleep_for(500ms);
    }
    // After the limit, the last status still shows what is pending, so the caller's check on it
    // fails with the real number.
    return status;
  }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string url_;
  std::unique_ptr<Engine> engine_;
  EventHub::Subscription subscription_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Json>> events_;
  // Index of the first event that waitFor may still match. Guarded by the mutex like the list
  // itself.
  std::size_t seen_ = 0;
};

// Every live replicated record of a data folder, without the fields that only say how it travelled.
std::map<std::string, Json> recordsOf(const std::filesystem::path& folder) {
  // Reads the file directly, without an engine, so the device that owns the folder is stopped
  // before this is used.
  auto database = store::Database::open(folder / "varlunedb.sqlite", 0);
  EXPECT_TRUE(database) << database.error();
  std::map<std::string, Json> all;
  if (!database) return all;
  for (const store::Collection collection : sync::kPushOrder) {
    auto records = database.value()->find(collection);
    EXPECT_TRUE(records) << records.error();
    // A collection that cannot be read has already been reported as a failure, and the rest are
    // still gathered.
    if (!records) continue;
    for (Json record : records.value()) {
      record.erase("syncStatus");
      record.erase("remoteModifiedAt");
      // The collection name is part of the key, as in notes/note-2, so equal ids in different
      // collections stay apart.
      all[std::string(store::nameOf(collection)) + "/" + record["id"].get<std::string>()] = record;
    }
  }
  return all;
}

class SyncCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping also leaves SetUp here, so the proxy and both devices stay null; TearDown copes
    // with that.
    if (environment("VARLUNE_CLOUD_URL").empty()) GTEST_SKIP() << "run through cloud/tests/with-cloud.sh";
    setenv("VARLUNE_SUPABASE_KEY", environment("VARLUNE_CLOUD_API_KEY").c_str(), 1);
    // With the secrets held in memory, a session ends with its engine, and each restart of a
    // device needs a new sign-in.
    setenv("VARLUNE_SECRET_STORE", "memory", 1);
    proxy = std::make_unique<Proxy>(portOf(environment("VARLUNE_CLOUD_URL")));
    for (const auto& folder : {folderA, folderB}) std::filesystem::remove_all(folder);
    // The counter separates the tests of one process and the process id separates runs, so each
    // test signs up a new account in the shared cloud database.
    static int counter = 0;
    email = "sync" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.org";
  }
  void TearDown() override {
    // Both engines are shut down before their folders are removed, as they hold open databases
    // there.
    a.reset();
    b.reset();
    for (const auto& folder : {folderA, folderB}) std::filesystem::remove_all(folder);
  }

  // Device A goes through the proxy, device B straight to the stand-in.
  std::unique_ptr<Device> deviceA() { return std::make_unique<Device>(folderA, proxy->url()); }
  std::unique_ptr<Device> deviceB() { return std::make_unique<Device>(folderB, environment("VARLUNE_CLOUD_URL")); }

  // Signs the device in (signing up first when asked) and waits for the full sync that follows.
  std::string signIn(Device& device, bool signUp) {
    // The sync starts on its own after the sign-in. Waiting for its completed event gives the
    // caller a fixed point at which the pulled records are in the local database.
    device.call("auth.initialize");
    const Json answer = signUp ? device.call("auth.signUp", {{"email", email}, {"password", password}})
                               : device.call("auth.signIn", {{"email", email}, {"password", password}});
    EXPECT_EQ(answer["success"], true) << answer.dump();
    const auto done = device.waitFor("sync.fullSync", "phase", "completed");
    EXPECT_TRUE(done) << "the full sync after the sign-in did not complete";
    return answer["user"]["id"];
  }

  // Expects the user's first private project to hold a script, which the tests arrange by creating
  // or pulling the sample project first.
  std::string firstScript(Device& device, const std::string& userId) {
    const Json tree = device.call("projects.loadTree", {{"userId", userId}});
    return tree["privateProjects"][0]["scripts"][0]["id"];
  }

  // Set once when the fixture is built. A forked child therefore inherits the parent's path
  // instead of making one from its own process id.
  std::filesystem::path folderA = std::filesystem::temp_directory_path() / ("varlune-sync-a-" + std::to_string(::getpid()));
  std::filesystem::path folderB = std::filesystem::temp_directory_path() / ("varlune-sync-b-" + std::to_string(::getpid()));
  std::unique_ptr<Proxy> proxy;
  std::unique_ptr<Device> a;
  std::unique_ptr<Device> b;
  std::string email;
  const std::string password = "correct horse 42";
};

TEST_F(SyncCloudTest, TwoDevicesConvergeThroughCutsRestartsAndDeletions) {
  a = deviceA();
  // The guest's work before the account exists goes up with the hand-over.
  const std::string guest = a->call("auth.initialize")["user"]["id"];
  // The sample project belongs to the guest here. Finding its script under the account id after
  // the sign-up shows that ownership moved with the hand-over.
  ASSERT_EQ(a->call("workspace.ensureSampleProject", {{"userId", guest}})["created"], true);
  const std::string account = signIn(*a, true);
  EXPECT_EQ(a->drain()["pending"], 0);
  const std::string scriptId = firstScript(*a, account);

  // Edits while the connection refuses, then cuts answers off midway: nothing is lost, items wait with errors.
  proxy->set(Proxy::Mode::Refuse);
  ASSERT_TRUE(a->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", scriptText("Rain at the window.")}})
                  .is_object());
  a->call("projects.save", {{"fields", {{"id", "project-second"}, {"name", "Second"}, {"isPrivate", true},
                                        {"userId", account}}}});
  a->call("notes.save", {{"fields", note("note-1", scriptId, "Check the rain")}});
  a->call("sync.run");
  // The run works in the background, so the test leaves it time to try and fail before it reads
  // the status.
  std::this_thread::sleep_for(2500ms);
  Json status = a->call("sync.status");
  EXPECT_GT(status["pending"].get<int>(), 0);
  proxy->set(Proxy::Mode::Cut);
  // note-1 was saved while the proxy refused connections, so its creation and its deletion both
  // have to get through the faults, and neither device may show it at the end.
  a->call("records.remove", {{"collection", "notes"}, {"id", "note-1"}});
  a->call("notes.save", {{"fields", note("note-2", scriptId, "Keep this one")}});
  a->call("sync.run");
  std::this_thread::sleep_for(2500ms);

  // The program is killed while a push is on the wire (answers held back by the proxy), then starts again: the
  // session lived in memory, so the writer signs in again, and what was in flight goes up again.
  a.reset();
  // Answers are held for longer than the 2500 ms waited before the kill, so the push is still
  // unanswered when the process dies.
  proxy->set(Proxy::Mode::Delay, 4000);
  // Parent and child share no memory after the fork, so a file tells the parent that the child has
  // asked for its run.
  const std::filesystem::path marker = folderA.string() + ".pushing";
  std::filesystem::remove(marker);
  // Device A was destroyed just above, so its engine is not carried into the child and only one
  // process works on folder A.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Device killed(folderA, proxy->url());
    killed.call("auth.initialize");
    killed.call("auth.signIn", {{"email", email}, {"password", password}});
    killed.call("scripts.saveContent", {{"scriptId", scriptId}, {"content", scriptText("Thunder, then silence.")}});
    killed.call("notes.save", {{"fields", note("note-3", scriptId, "Thunder cue")}});
    killed.call("sync.run");
    std::ofstream(marker) << "pushing";
    // Far longer than the parent waits; the child is meant to end by the signal, with no
    // destructor closing its engine.
    std::this_thread::sleep_for(600s);
    ::_exit(0);
  }
  // Polls for at most 60 seconds, 600 rounds of 100 ms, so a child that never reaches its run
  // cannot hang the test.
  for (int i = 0; i < 600 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(100ms);
  std::this_thread::sleep_for(2500ms);  // past the run's debounce: the push waits for its held answer
  ::kill(child, SIGKILL);
  int childStatus = 0;
  ::waitpid(child, &childStatus, 0);
  // Confirms that the child was ended by the signal and had not already finished by itself, which
  // would have given the engine an orderly end.
  ASSERT_TRUE(WIFSIGNALED(childStatus));
  std::filesystem::remove(marker);

  a = deviceA();
  proxy->set(Proxy::Mode::Pass);
  signIn(*a, false);
  EXPECT_EQ(a->drain()["pending"], 0);

  b = deviceB();
  signIn(*b, false);
  // Both engines are stopped so that the two database files are at rest while they are compared.
  a->stop();
  b->stop();
  const auto onA = recordsOf(folderA);
  const auto onB = recordsOf(folderB);
  EXPECT_TRUE(onA.contains("notes/note-2"));
  EXPECT_TRUE(onA.contains("notes/note-3"));
  EXPECT_FALSE(onA.contains("notes/note-1"));
  EXPECT_TRUE(onA.contains("projects/project-second"));
  // Equal sizes, together with every key of A being present on B, mean that both devices hold the
  // same set of records.
  ASSERT_EQ(onA.size(), onB.size());
  for (const auto& [key, record] : onA) {
    ASSERT_TRUE(onB.contains(key)) << key << " did not reach device B";
    EXPECT_EQ(onB.at(key), record) << key;
  }

  // A deletion on A disappears from B, which last pulled before it.
  a->start();
  b->start();
  // Stopping the engines ended both sessions, so each device signs in again before it can sync.
  signIn(*a, false);
  signIn(*b, false);
  a->call("records.remove", {{"collection", "notes"}, {"id", "note-2"}});
  EXPECT_EQ(a->drain()["pending"], 0);
  // Signing out and in again brings a new full sync on B, and signIn waits for its end, so the
  // check below does not race the pull.
  b->call("auth.signOut");
  signIn(*b, false);
  EXPECT_TRUE(b->call("records.get", {{"collection", "notes"}, {"id", "note-2"}}).is_null());
}

TEST_F(SyncCloudTest, BothDevicesEditOneScriptOneWinsTheOtherIsKeptAndAnnounced) {
  a = deviceA();
  const std::string account = signIn(*a, true);
  a->call("workspace.ensureSampleProject", {{"userId", account}});
  EXPECT_EQ(a->drain()["pending"], 0);
  const std::string scriptId = firstScript(*a, account);
  b = deviceB();
  signIn(*b, false);
  ASSERT_FALSE(b->call("scripts.load", {{"id", scriptId}}).is_null());

  // B writes first, A later: A's text is the newer and wins; B's is kept as a version on B.
  const std::string textB = scriptText("The version written on the laptop.");
  const std::string textA = scriptText("The version written on the desktop.");
  ASSERT_TRUE(b->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", textB}}).is_object());
  // Puts a clear gap between the two edit times, so that A's text is certain to be the newer one.
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(a->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", textA}}).is_object());
  // A's text has to be on the server before B runs, otherwise B would meet no conflict.
  EXPECT_EQ(a->drain()["pending"], 0);
  // Moves B's cursor past the events of its first sync, so the waits below can only match what
  // this run brings.
  b->forgetEvents();
  b->call("sync.run");
  const auto conflict = b->waitFor("sync.conflict", "recordId", scriptId);
  ASSERT_TRUE(conflict) << "the conflict was not announced";
  EXPECT_EQ((*conflict)["collection"], "scripts");
  ASSERT_TRUE(conflict->contains("versionId"));
  // Starts after the conflict event, as the cursor has moved past it, so this also checks that the
  // notice comes before the replacement.
  const auto replaced = b->waitFor("sync.scriptsReplaced", "scriptIds", Json::array({scriptId}));
  ASSERT_TRUE(replaced) << "the editor is not told that the server's copy replaced its script's text";
  // B's editor still holds its own text and saves it once more before it reads the script again: that save must not
  // go over the winner, and its text is kept.
  const std::string typedOnB = scriptText("The laptop's text, typed on before the editor reloaded.");
  // B has not called scripts.load since the replacement. That makes this save count as superseded,
  // and its answer carries the id of the version that keeps the text.
  const Json stale = b->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", typedOnB}});
  EXPECT_EQ(stale["superseded"], true) << stale.dump();
  EXPECT_EQ(b->drain()["pending"], 0);
  // count covers B's whole run, so the superseded save must not have added a second notice either.
  EXPECT_EQ(b->count("sync.conflict"), 1u) << "one notice for the script, none for its scenes";

  // This load does more than check the text: it is the reading that lets the next save be stored
  // instead of superseded.
  EXPECT_EQ(b->call("scripts.load", {{"id", scriptId}})["content"], textA) << "the server's copy replaces B's";
  const std::string afterReload = scriptText("Typed on the laptop after the reload.");
  const Json fresh = b->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", afterReload}});
  EXPECT_FALSE(fresh.contains("superseded")) << "a save after the editor read the script again is stored";
  EXPECT_EQ(b->call("scripts.load", {{"id", scriptId}})["content"], afterReload);
  EXPECT_EQ(b->drain()["pending"], 0);
  a->forgetEvents();
  // A new sign-in makes A pull, which shows that B's later text also wins on the other device.
  a->call("auth.signOut");
  signIn(*a, false);
  EXPECT_EQ(a->call("scripts.load", {{"id", scriptId}})["content"], afterReload);
  const Json versions = b->call("versions.list", {{"scriptId", scriptId}});
  bool kept = false;
  for (const Json& version : versions) {
    // The version named by the conflict event must be in the history under the title for conflict
    // copies; the same is checked below for the superseded save.
    if (version["id"] == (*conflict)["versionId"]) kept = version["title"] == "Conflict copy";
  }
  EXPECT_TRUE(kept) << versions.dump();
  const bool keptStale = std::any_of(versions.begin(), versions.end(), [&](const Json& version) {
    return version["id"] == stale["versionId"] && version["title"] == "Conflict copy";
  });
  EXPECT_TRUE(keptStale) << "the superseded save's text is in the history: " << versions.dump();
  const Json restored = b->call("versions.restore", {{"scriptId", scriptId}, {"versionId", (*conflict)["versionId"]}});
  EXPECT_EQ(restored["content"], textB) << "the losing text is kept whole";
}

// Two ways an edit of this device's own write used to go wrong: after a push whose answer was lost (the server wrote
// it, this device never heard) the next edit was refused as a conflict with itself; after a restore from the trash
// and an edit before the push, the server's copy stayed in the trash.
TEST_F(SyncCloudTest, EditsAfterALostAnswerOrARestoreGoUpAsTheWritersOwn) {
  a = deviceA();
  const std::string account = signIn(*a, true);
  a->call("workspace.ensureSampleProject", {{"userId", account}});
  EXPECT_EQ(a->drain()["pending"], 0);
  const std::string scriptId = firstScript(*a, account);

  // The push reaches the server and its answer is held back past the request's time limit: the answer is lost.
  proxy->set(Proxy::Mode::Delay, 2 * config::REQUEST_TIMEOUT_MS);
  ASSERT_TRUE(a->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", scriptText("Sent, never answered.")}})
                  .is_object());
  a->call("sync.run");
  const auto timedOut = [&] {
    const Json queued = a->call("sync.recentItems", {{"limit", 1000}});
    for (const Json& item : queued["items"]) {
      if (item["recordId"] == scriptId && item.contains("error")) return true;
    }
    return false;
  };
  bool lost = false;
  for (int i = 0; i < 40 && !(lost = timedOut()); ++i) std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(lost) << "the push did not run out of time";
  const std::string typedOn = scriptText("Sent, never answered. Then typed on.");
  ASSERT_TRUE(a->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", typedOn}}).is_object());
  a->forgetEvents();
  proxy->set(Proxy::Mode::Pass);
  EXPECT_EQ(a->drain()["pending"], 0);
  EXPECT_EQ(a->count("sync.conflict"), 0u) << "the device's own unanswered write is no other device's edit";

  // Trashed and pushed; restored and edited before the next push.
  ASSERT_EQ(a->call("scripts.trash", {{"id", scriptId}}), true);
  EXPECT_EQ(a->drain()["pending"], 0);
  ASSERT_EQ(a->call("scripts.restore", {{"id", scriptId}})["success"], true);
  const std::string afterRestore = scriptText("Back from the trash, and edited.");
  ASSERT_TRUE(a->call("scripts.saveContent", {{"scriptId", scriptId}, {"content", afterRestore}}).is_object());
  EXPECT_EQ(a->drain()["pending"], 0);

  b = deviceB();
  signIn(*b, false);
  const Json onB = b->call("scripts.load", {{"id", scriptId}});
  ASSERT_FALSE(onB.is_null()) << "the server's copy is still in the trash";
  EXPECT_EQ(onB["content"], afterRestore);
  EXPECT_EQ(a->count("sync.conflict"), 0u);
}

TEST_F(SyncCloudTest, ABadRowCountsAsOneErrorAndTheRestIsApplied) {
  a = deviceA();
  const std::string account = signIn(*a, true);
  // No sample project is created in this test, so the account holds exactly these five projects
  // and the counts in the log line can be exact.
  for (int i = 0; i < 5; ++i) {
    a->call("projects.save", {{"fields", {{"id", "project-" + std::to_string(i)}, {"name", "P" + std::to_string(i)},
                                          {"isPrivate", true}, {"userId", account}}}});
  }
  EXPECT_EQ(a->drain()["pending"], 0);
  // A row the local schema refuses (a column no local record declares), planted behind the API's back.
  ASSERT_EQ(adminSql("ALTER TABLE public.projects ADD COLUMN mood text;"
                     " UPDATE public.projects SET mood = 'stormy' WHERE id = 'project-3';"),
            0);
  b = deviceB();
  ::testing::internal::CaptureStderr();
  signIn(*b, false);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The four numbers are matched word for word: of five rows, 4 go in and 1 fails, so one refused
  // row does not undo its batch.
  EXPECT_NE(log.find("[Sync] Applied projects: 4 inserted, 0 updated, 0 kept for queued changes, 1 failed"),
            std::string::npos)
      << log;
  const auto onB = recordsOf(folderB);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(onB.contains("projects/project-" + std::to_string(i)), i != 3) << i;
  }
  // The database is shared with the other tests, so the column is taken out again.
  EXPECT_EQ(adminSql("ALTER TABLE public.projects DROP COLUMN mood;"), 0);
}

TEST_F(SyncCloudTest, ADeviceAwayLongerThanTheDeletionLogRemovesWhatWasDeletedMeanwhile) {
  a = deviceA();
  const std::string account = signIn(*a, true);
  a->call("workspace.ensureSampleProject", {{"userId", account}});
  const std::string scriptId = firstScript(*a, account);
  // One note for each fate: deleted with its tombstone pruned later, left alone, and deleted with
  // a fresh tombstone.
  for (const char* id : {"note-gone", "note-kept", "note-last"}) {
    a->call("notes.save", {{"fields", note(id, scriptId, id)}});
  }
  EXPECT_EQ(a->drain()["pending"], 0);
  b = deviceB();
  signIn(*b, false);
  ASSERT_FALSE(b->call("records.get", {{"collection", "notes"}, {"id", "note-gone"}}).is_null());
  // B has to be stopped before A's deletions, and its database is also opened directly further
  // down.
  b->stop();

  // While B is away, A deletes a note; its tombstone outlives the retention and A's next delete prunes it.
  a->call("records.remove", {{"collection", "notes"}, {"id", "note-gone"}});
  EXPECT_EQ(a->drain()["pending"], 0);
  // Ages every tombstone written so far. note-last is deleted only afterwards, so its own
  // tombstone keeps its real time.
  ASSERT_EQ(adminSql("UPDATE public.deleted_records SET deleted_at = now() - interval '100 days'"), 0);
  a->call("records.remove", {{"collection", "notes"}, {"id", "note-last"}});
  EXPECT_EQ(a->drain()["pending"], 0);

  // B last synced before the log's horizon: its next sync pulls everything and drops what the server no longer has.
  {
    // Written while B is stopped, so no running engine can overwrite the state or hold an older
    // copy of it. The record id comes from lastSyncKey for this account, the key under which the
    // engine keeps its last sync.
    auto database = store::Database::open(folderB / "varlunedb.sqlite", 0);
    ASSERT_TRUE(database) << database.error();
    const Json state{{"id", sync::SyncEngine::lastSyncKey(account)},
                     {"lastSyncAt", "2000-01-01T00:00:00Z"},
                     {"lastSyncUserId", account}};
    ASSERT_TRUE(database.value()->write([&](store::Writer& writer) { writer.put(store::Collection::SyncState, state); })
                    .status);
  }
  b->start();
  b->call("auth.signOut");
  signIn(*b, false);
  EXPECT_TRUE(b->call("records.get", {{"collection", "notes"}, {"id", "note-gone"}}).is_null())
      << "a deletion whose tombstone was pruned came back";
  EXPECT_TRUE(b->call("records.get", {{"collection", "notes"}, {"id", "note-last"}}).is_null());
  // The counterpart to the two checks above: a full pull must drop what the server lost without
  // touching records that still exist there.
  EXPECT_FALSE(b->call("records.get", {{"collection", "notes"}, {"id", "note-kept"}}).is_null());
  EXPECT_FALSE(b->call("scripts.load", {{"id", scriptId}}).is_null());
}

// A sign-up pushes everything at once: the settling of answers too large for one transaction goes in parts, the
// next table's slices leave meanwhile, and the deletes wait until every upsert is settled.
TEST_F(SyncCloudTest, AFullSyncLargerThanOneSettlementSettlesEveryRecord) {
  a = deviceA();
  const std::string guest = a->call("auth.initialize")["user"]["id"];
  ASSERT_EQ(a->call("workspace.ensureSampleProject", {{"userId", guest}})["created"], true);
  // Looked up under the guest before the sign-up and still used after it, so the script must keep
  // its id through the hand-over.
  const std::string scriptId = firstScript(*a, guest);
  constexpr int kNotes = 120;
  const std::string longText(60000, 'w');  // 7 MB in all: every settlement is larger than one part
  for (int i = 0; i < kNotes; ++i) {
    // The index at the end makes each content different, so a text settled or pulled under the
    // wrong note is noticed.
    a->call("notes.save", {{"fields", note("long-" + std::to_string(i), scriptId, longText + std::to_string(i))}});
  }
  a->call("notes.save", {{"fields", note("gone", scriptId, "Deleted before the sign-up")}});
  // Leaves a deletion among the queued changes, so the full sync has a delete to order after its
  // upserts.
  a->call("records.remove", {{"collection", "notes"}, {"id", "gone"}});

  signIn(*a, true);
  // There is no drain here: the completed event alone must mean that nothing is left waiting or
  // failed.
  const Json status = a->call("sync.status");
  EXPECT_EQ(status["pending"], 0);
  EXPECT_EQ(status["failed"], 0);
  const Json local = a->call("notes.load", {{"scriptId", scriptId}});
  ASSERT_EQ(local.size(), static_cast<std::size_t>(kNotes));
  for (const Json& stored : local) EXPECT_EQ(stored["syncStatus"], "synced") << stored["id"];

  b = deviceB();
  signIn(*b, false);
  const Json pulled = b->call("notes.load", {{"scriptId", scriptId}});
  ASSERT_EQ(pulled.size(), static_cast<std::size_t>(kNotes));
  for (const Json& stored : pulled) {
    const std::string id = stored["id"];
    // Everything after the dash is the index, so long-17 must end in 17 after its 60000 letters.
    EXPECT_EQ(stored["content"], longText + id.substr(id.find('-') + 1));
  }
}

TEST_F(SyncCloudTest, TenThousandQueuedChangesDrainThroughTwoCuts) {
  a = deviceA();
  const std::string account = signIn(*a, true);
  const std::string scriptId = [&] {
    a->call("workspace.ensureSampleProject", {{"userId", account}});
    return firstScript(*a, account);
  }();
  // Refusing connections during the saves keeps the notes in the queue, so all 10000 are waiting
  // when the drain begins.
  proxy->set(Proxy::Mode::Refuse);
  constexpr int kNotes = 10000;
  for (int i = 0; i < kNotes; ++i) {
    a->call("notes.save", {{"fields", note("bulk-" + std::to_string(i), scriptId, "note " + std::to_string(i))}});
  }
  Json status = a->call("sync.status");
  // At least, not exactly, because other changes may be waiting beside the notes.
  EXPECT_GE(status["pending"].get<int>(), kNotes);
  proxy->set(Proxy::Mode::Pass);
  a->call("sync.run");
  // The fixed waits let a push get going before each fault. The line passes, refuses, passes, then
  // cuts answers, each for 3 seconds, so the faults hit while many changes remain.
  std::this_thread::sleep_for(3s);
  proxy->set(Proxy::Mode::Refuse);
  std::this_thread::sleep_for(3s);
  proxy->set(Proxy::Mode::Pass);
  a->call("sync.run");
  std::this_thread::sleep_for(3s);
  proxy->set(Proxy::Mode::Cut);
  std::this_thread::sleep_for(3s);
  proxy->set(Proxy::Mode::Pass);
  // The limit is raised from 120 to 600 seconds for the size of the queue; drain itself asks for
  // new runs after the last fault.
  status = a->drain(600s);
  EXPECT_EQ(status["pending"], 0);
  // A change interrupted by either fault has to be tried again, not written off as failed.
  EXPECT_EQ(status["failed"], 0);

  b = deviceB();
  signIn(*b, false);
  // Counting on a second device shows that the notes reached the server once each, with none lost
  // and none doubled.
  EXPECT_EQ(b->call("notes.load", {{"scriptId", scriptId}}).size(), static_cast<std::size_t>(kNotes));
}

}  // namespace
}  // namespace varlune::bridge
