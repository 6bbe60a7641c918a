// The account through a real engine, as the interface calls it, against the real stand-in and PostgreSQL
// (cloud/tests/with-cloud.sh) and the real Secret Service (engine/account/tests/with-keyring.sh), with the fault
// proxy between the engine and the stand-in to cut, slow or drop the connection.
#include "engine/account/SecretStore.hpp"
#include "engine/account/SessionKeeper.hpp"
#include "engine/account/tests/FaultProxy.hpp"
#include "engine/bridge/Engine.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace varlune::bridge {
namespace {

using Proxy = varlune::testing::FaultProxy;
using Clock = std::chrono::steady_clock;

// Runs the account calls against a real engine whose backend address is a fault proxy, and checks
// the answers, the pushed events and the tokens kept in the keyring. SetUp starts the proxy,
// points the environment at it and only then builds the engine. start() replaces the engine on the
// same data folder to act as a program restart, and EventLog records what the current engine
// pushes. The link tests reuse the same fixture and open the mailed confirmation and recovery
// links.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Reads the digits after the last colon: "host:4173/" gives 4173, as stoi stops at the slash. An
// address without a port makes stoi throw.
int portOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// A file that cannot be opened gives empty text, not an error, so callers must check that they
// read something.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs SQL as the database's superuser, behind the API's back.
void adminSql(const std::string& sql) {
  // ON_ERROR_STOP makes psql exit with a non-zero status when a statement fails, which the check
  // below relies on, and -X keeps a personal startup file out. The SQL sits in double quotes in a
  // shell command, so it must not contain double quotes, dollar signs or backticks.
  const std::string command = "psql \"" + environment("VARLUNE_CLOUD_ADMIN_DSN") + "\" -X -q -v ON_ERROR_STOP=1 -c \"" +
                              sql + "\" >/dev/null";
  // A failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(std::system(command.c_str()), 0) << sql;
}

// Every event the engine pushes, for waiting on one.
class EventLog {
 public:
  explicit EventLog(EventHub& hub) : hub_(hub) {
    // Subscribing in the body, not the initialiser list, means the mutex and the list already
    // exist when the first event arrives, possibly on another thread.
    subscription_ = hub.subscribe([this](std::string_view event, const Json& data) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.emplace_back(std::string(event), data);
      changed_.notify_all();
    });
  }
  // The callback holds a pointer to this log, so it is removed before the members go. The hub must
  // still be alive here, which is why stop() drops the log before the engine.
  ~EventLog() { hub_.unsubscribe(subscription_); }

  // The first event named `event` whose data matches `field` == `value`, waiting up to `seconds`.
  std::optional<Json> waitFor(const std::string& event, const std::string& field, const std::string& value,
                              int seconds = 15) {
    // The search covers everything recorded since the log was made, so an event that came before
    // the call counts too. An older match can therefore satisfy a wait meant for a later one.
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<Json> found;
    // The condition is tested once before any waiting, so a timeout of 0 asks whether the event
    // has already come.
    changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      for (const auto& [name, data] : events_) {
        // The field must be present before it is read, since indexing a const object by a missing
        // key is not allowed. Only fields holding text can equal the value.
        if (name == event && data.contains(field) && data[field] == value) {
          found = data;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // Counts what has arrived so far without waiting, so wait for the last expected event first.
  std::size_t count(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(events_.begin(), events_.end(), [&](const auto& entry) { return entry.first == event; }));
  }

 private:
  EventHub& hub_;
  EventHub::Subscription subscription_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Json>> events_;
};

class AuthCloudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (environment("VARLUNE_CLOUD_URL").empty()) GTEST_SKIP() << "run through cloud/tests/with-cloud.sh";
  }

  void SetUp() override {
    // Skipping returns before anything is built, yet TearDown still runs. That works because
    // stop() may reset pointers that are already null.
    if (environment("VARLUNE_CLOUD_URL").empty()) GTEST_SKIP() << "run through cloud/tests/with-cloud.sh";
    proxy = std::make_unique<Proxy>(portOf(environment("VARLUNE_CLOUD_URL")));
    // Both variables are set before start(), so the engine is built with them in place. The
    // address is the proxy's, not the service's own, so that a test can disturb the connection.
    setenv("VARLUNE_SUPABASE_URL", proxy->url().c_str(), 1);
    setenv("VARLUNE_SUPABASE_KEY", environment("VARLUNE_CLOUD_API_KEY").c_str(), 1);
    std::filesystem::remove_all(folder);
    forgetStoredSession();  // an earlier test's session for the same folder
    start();
  }
  void forgetStoredSession() {
    // The keyring lies outside the data folder, so deleting the folder does not clear it. The
    // store is null without a keyring, and the result of the removal is ignored because there may
    // be nothing to remove.
    if (auto store = account::openSystemSecretStore(folder)) (void)store->remove(account::kSessionSecretName);
  }
  void TearDown() override {
    // The engine ends before its folder is deleted, and the variables are cleared so that later
    // tests in this process do not inherit them.
    stop();
    std::filesystem::remove_all(folder);
    unsetenv("VARLUNE_SUPABASE_URL");
    unsetenv("VARLUNE_SUPABASE_KEY");
    unsetenv("VARLUNE_SECRET_STORE");
  }

  // The program ends; its event log goes first, as it listens to the engine's hub.
  void stop() {
    events.reset();
    engine.reset();
  }
  // A fresh run of the program on the same data folder.
  void start() {
    // Without this the new engine would be built before the assignment destroyed the old one, and
    // two engines would share the folder for a moment.
    stop();
    engine = std::make_unique<Engine>(folder);
    // The log starts empty on each run, so counts cover the current engine only. Anything pushed
    // while the engine was being built is not in it.
    events = std::make_unique<EventLog>(engine->events());
  }

  Json call(const std::string& method, Json params = Json::object()) {
    std::promise<Json> answered;
    engine->call(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                 [&](Json answer) { answered.set_value(std::move(answer)); });
    // The answer may already have come; the promise keeps it until the future is asked.
    auto future = answered.get_future();
    // The limit is well above the 10 s a connection check may take, so a slow answer is not
    // mistaken for a missing one.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << method << " never answered";
      return nullptr;
    }
    Json answer = future.get();
    // An error answer is recorded as a failure and then gives null. ASSERT cannot be used here, as
    // it returns no value.
    EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
    return answer["result"];
  }

  std::string freshEmail() {
    // The counter keeps addresses apart within a run; the process id and the clock keep them apart
    // from accounts that earlier runs left in the same database.
    static int counter = 0;
    return "writer" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(Clock::now().time_since_epoch().count() % 100000) + "@example.org";
  }

  // The tokens the engine keeps, read straight from the Secret Service.
  std::optional<account::SessionTokens> storedTokens() {
    auto store = account::openSystemSecretStore(folder);
    // No keyring, a failed read and no saved session all give nullopt, so an empty result means
    // "signed out" only where keyring() has been checked first.
    if (!store) return std::nullopt;
    auto text = store->load(account::kSessionSecretName);
    if (!text || !text.value()) return std::nullopt;
    return account::SessionTokens::fromText(*text.value());
  }

  // The engine writes the keyring off its loop: a change reaches it shortly after the call that made it.
  bool storedTokensGone() {
    // Looks up to 300 times, 10 ms apart, so about 3 s at the least before giving up. The final
    // read decides the answer.
    for (int i = 0; i < 300 && storedTokens(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !storedTokens();
  }

  // Tests about stored tokens assert this first: without a keyring, a check that the tokens are
  // gone would pass without proving anything.
  bool keyring() { return account::openSystemSecretStore(folder) != nullptr; }

  // The process id separates parallel runs, while every start() within a test finds the same
  // folder and so the same data.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varlune-auth-cloud-" + std::to_string(::getpid()));
  // Destroyed from the bottom up: the log before the engine it listens to, the engine before the
  // proxy it connects through.
  std::unique_ptr<Proxy> proxy;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<EventLog> events;
  const std::string password = "correct horse 42";
};

TEST_F(AuthCloudTest, SignUpHandsOverTheGuestsProjectsSurvivesARestartAndSignOutKeepsTheData) {
  ASSERT_TRUE(keyring()) << "run through engine/account/tests/with-keyring.sh";
  ::testing::internal::CaptureStderr();
  const Json firstRun = call("auth.initialize");
  EXPECT_EQ(firstRun["isAuthenticated"], false);
  EXPECT_EQ(firstRun["configured"], true);
  EXPECT_EQ(firstRun["user"]["name"], "Guest");
  const std::string guestId = firstRun["user"]["id"];
  // This gives the guest exactly one project, which the account must own after signing up.
  ASSERT_EQ(call("workspace.ensureSampleProject", {{"userId", guestId}})["created"], true);

  const std::string email = freshEmail();
  const Json signedUp = call("auth.signUp", {{"email", email}, {"password", password}, {"name", "Ada Quill"},
                                              {"origin", "http://127.0.0.1:4173"}});
  ASSERT_EQ(signedUp["success"], true) << signedUp.dump();
  EXPECT_EQ(signedUp["confirmationPending"], false);
  EXPECT_EQ(signedUp["user"]["name"], "Ada Quill");
  const std::string accountId = signedUp["user"]["id"];
  ASSERT_TRUE(events->waitFor("auth.changed", "event", "SIGNED_IN"));
  // The account is new, so its one private project can only be the one the guest had.
  EXPECT_EQ(call("projects.loadTree", {{"userId", accountId}})["privateProjects"].size(), 1u);

  start();
  const Json restored = call("auth.initialize");
  EXPECT_EQ(restored["isAuthenticated"], true);
  // The restored session was confirmed by the server. The offline test sees true in the same
  // field.
  EXPECT_EQ(restored["fromCache"], false);
  EXPECT_EQ(restored["user"]["id"], accountId);
  EXPECT_EQ(restored["user"]["email"], email);

  // Nothing secret in the database, its WAL, the key-value store or the log.
  const auto tokens = storedTokens();
  ASSERT_TRUE(tokens);
  const Json signedOut = call("auth.signOut");
  EXPECT_EQ(signedOut["user"]["name"], "Guest");
  // Signing out returns to the guest of the first run, not to a new one.
  EXPECT_EQ(signedOut["user"]["id"], guestId);
  EXPECT_EQ(call("projects.loadTree", {{"userId", guestId}})["privateProjects"].size(), 1u);
  EXPECT_TRUE(storedTokensGone());
  // The capture began before the first call, so it spans both runs, with the sign-up, the restart
  // and the sign-out.
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The engine is stopped first so that the files do not change while they are read.
  stop();
  std::string disk;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) disk += fileText(entry.path());
  }
  // With nothing read, the searches below would succeed without having looked at anything.
  ASSERT_FALSE(disk.empty());
  for (const std::string& secret : {tokens->accessToken, tokens->refreshToken, password}) {
    EXPECT_EQ(disk.find(secret), std::string::npos) << "a secret is on disk";
    EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
  }
  // Shows that the capture really holds the engine's log, so the absence of the secrets there
  // means something.
  EXPECT_NE(log.find("[Auth] User logged out"), std::string::npos);

  start();
  EXPECT_EQ(call("auth.initialize")["isAuthenticated"], false);
  const Json wrong = call("auth.signIn", {{"email", email}, {"password", "not the password"}});
  // The whole answer is compared, so it may carry nothing beyond these two fields.
  EXPECT_EQ(wrong, (Json{{"success", false}, {"error", "Invalid login credentials"}}));
  const Json right = call("auth.signIn", {{"email", email}, {"password", password}});
  EXPECT_EQ(right["success"], true);
  EXPECT_EQ(right["isNewUser"], false);
}

TEST_F(AuthCloudTest, AnOfflineStartShowsTheCachedUserWithinTwoSecondsAndValidatesWhenBack) {
  ASSERT_TRUE(keyring()) << "run through engine/account/tests/with-keyring.sh";
  const std::string email = freshEmail();
  ASSERT_EQ(call("auth.signUp", {{"email", email}, {"password", password}})["success"], true);
  // The sign-up's full sync refreshes the short-lived test token; stopping before its answer arrives would leave
  // the spent refresh token stored, which the service refuses at the next start (rotation has no reuse window).
  ASSERT_TRUE(events->waitFor("sync.fullSync", "phase", "completed"));

  for (Proxy::Mode fault : {Proxy::Mode::Refuse, Proxy::Mode::Drop}) {
    // The fault is in place before the engine is built, so the new run never reaches the backend.
    proxy->set(fault);
    start();
    // Timing starts after start(), so only the call itself is measured. The 500 ms on top of the 2
    // s limit is slack for a busy machine.
    const auto begun = Clock::now();
    const Json offline = call("auth.initialize");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
    EXPECT_LT(took, 2000 + 500) << "fault " << static_cast<int>(fault);
    EXPECT_EQ(offline["isAuthenticated"], true);
    EXPECT_EQ(offline["fromCache"], true);
    EXPECT_EQ(offline["user"]["email"], email);
  }
  // The server did not answer within its 2 s: the connection counts as degraded (the check itself takes 10 s).
  EXPECT_EQ(call("connection.state")["state"], "degraded");

  // The backend answers again: the next check validates the session.
  proxy->set(Proxy::Mode::Pass);
  // The check's own answer tells only about the connection. Validating the session follows from
  // it, so the test waits for the event before reading the user.
  EXPECT_EQ(call("connection.check")["state"], "online");
  ASSERT_TRUE(events->waitFor("auth.changed", "event", "USER_UPDATED"));
  EXPECT_EQ(call("auth.currentUser")["fromCache"], false);
}

TEST_F(AuthCloudTest, ASessionRevokedOnTheServerIsClearedAtTheNextStart) {
  ASSERT_TRUE(keyring()) << "run through engine/account/tests/with-keyring.sh";
  const Json signedUp = call("auth.signUp", {{"email", freshEmail()}, {"password", password}});
  ASSERT_EQ(signedUp["success"], true);
  const std::string accountId = signedUp["user"]["id"];
  // The engine is down while the session is deleted, so it cannot notice. The tokens stay in the
  // keyring, and only the server can refuse them at the next start.
  stop();
  adminSql("delete from auth.sessions where user_id = '" + accountId + "'");

  start();
  const Json state = call("auth.initialize");
  EXPECT_EQ(state["isAuthenticated"], false);
  EXPECT_EQ(state["user"]["name"], "Guest");
  EXPECT_FALSE(storedTokens());
  // A further start shows that the session was cleared for good and not just ignored once.
  start();
  EXPECT_EQ(call("auth.initialize")["isAuthenticated"], false);
}

TEST_F(AuthCloudTest, ConnectionStateFollowsWhatTheBackendDoes) {
  call("auth.initialize");
  // The two expectations are separate because a slow backend is reachable and still not online.
  struct Case {
    Proxy::Mode mode;
    int delayMs;
    bool reachable;
    const char* state;
  };
  // 3000 ms is over the 2 s limit for a healthy answer but under the 10 s of the check, hence
  // reachable and degraded. The second Pass shows the way back to online, and a server error
  // counts as offline even though something answered.
  const Case cases[] = {
      {Proxy::Mode::Pass, 0, true, "online"},          {Proxy::Mode::Delay, 3000, true, "degraded"},
      {Proxy::Mode::Pass, 0, true, "online"},          {Proxy::Mode::ServerError, 0, false, "offline"},
      {Proxy::Mode::Cut, 0, false, "offline"},         {Proxy::Mode::Refuse, 0, false, "offline"},
      {Proxy::Mode::Drop, 0, false, "offline"},
  };
  for (const Case& c : cases) {
    proxy->set(c.mode, c.delayMs);
    const Json checked = call("connection.check");
    EXPECT_EQ(checked, (Json{{"reachable", c.reachable}, {"state", c.state}})) << static_cast<int>(c.mode);
    // Reading the state afterwards gives what the check found, so the result is kept and not just
    // returned.
    EXPECT_EQ(call("connection.state")["state"], c.state);
  }
  // With a timeout of 0 the event must already be in the log, as that change happened several
  // cases ago.
  EXPECT_TRUE(events->waitFor("connection.changed", "state", "degraded", 0));
}

TEST_F(AuthCloudTest, ProfileChangesAskForTheCurrentPasswordAndConcurrentRefreshesKeepTheSession) {
  const std::string email = freshEmail();
  ASSERT_EQ(call("auth.signUp", {{"email", email}, {"password", password}})["success"], true);
  // Sign-up was given no name, so the part of the address before the @ serves as one.
  EXPECT_EQ(call("auth.currentUser")["user"]["name"], email.substr(0, email.find('@')));

  // Short-lived tokens (the stand-in runs with --token-lifetime 30): each call below refreshes first, and these
  // run at once; a second refresh with the spent token would end the session.
  std::vector<std::promise<Json>> answers(4);
  // Each callback takes its own index by value and fills its own promise, so the answers may come
  // in any order and from another thread.
  for (std::size_t i = 0; i < answers.size(); ++i) {
    engine->call(Json{{"id", i}, {"method", "auth.updateProfile"}, {"params", {{"name", "Name " + std::to_string(i)}}}},
                 [&answers, i](Json answer) { answers[i].set_value(std::move(answer)); });
  }
  // Success for all four means that none of them was turned away over a token another had used up.
  for (auto& answer : answers) EXPECT_EQ(answer.get_future().get()["result"]["success"], true);
  EXPECT_EQ(call("auth.currentUser")["isAuthenticated"], true);

  struct Case {
    const char* method;
    Json params;
    // Null stands for an answer that also carries user data: only success and the new address are
    // then checked.
    Json expected;
  };
  const std::string newEmail = "moved-" + email;
  // The order matters. Each refused case has a single fault: a wrong current password, six
  // characters where eight pass, a differing confirmation, an address without an @. They leave the
  // account as it was, so the next case can still give the old password. The last case needs the
  // new one.
  const Case cases[] = {
      {"auth.changePassword", {{"currentPassword", "wrong one"}, {"newPassword", "abcdefgh"}, {"confirmPassword", "abcdefgh"}},
       {{"success", false}, {"error", "invalidPassword"}}},
      {"auth.changePassword", {{"currentPassword", password}, {"newPassword", "abcdef"}, {"confirmPassword", "abcdef"}},
       {{"success", false}, {"error", "weakPassword"}}},
      {"auth.changePassword", {{"currentPassword", password}, {"newPassword", "abcdefgh"}, {"confirmPassword", "abcdefgX"}},
       {{"success", false}, {"error", "passwordMismatch"}}},
      {"auth.changeEmail", {{"email", "no-at-sign"}, {"currentPassword", password}},
       {{"success", false}, {"error", "invalidEmail"}}},
      {"auth.changePassword", {{"currentPassword", password}, {"newPassword", "new password 7"}, {"confirmPassword", "new password 7"}},
       {{"success", true}}},
      {"auth.changeEmail", {{"email", newEmail}, {"currentPassword", "new password 7"}}, nullptr},
  };
  for (const Case& c : cases) {
    const Json answer = call(c.method, c.params);
    if (c.expected.is_null()) {
      EXPECT_EQ(answer["success"], true) << answer.dump();
      EXPECT_EQ(answer["user"]["email"], newEmail);
    } else {
      EXPECT_EQ(answer, c.expected) << c.method << " " << c.params.dump();
    }
  }
  // The checks' own sign-ins did not end this session, and the new credentials work.
  EXPECT_EQ(call("auth.updateProfile", {{"name", "Still Here"}})["user"]["name"], "Still Here");
  // The sign-in below uses both the new address and the new password, so it works only if both
  // changes reached the server.
  call("auth.signOut");
  EXPECT_EQ(call("auth.signIn", {{"email", newEmail}, {"password", "new password 7"}})["success"], true);
}

TEST_F(AuthCloudTest, WithoutAKeyringTheSessionLivesInMemoryAndTheWriterIsToldOnce) {
  // SetUp has already started an engine without this setting, so a new one is needed for it to
  // count.
  setenv("VARLUNE_SECRET_STORE", "memory", 1);
  start();
  const std::string email = freshEmail();
  ASSERT_EQ(call("auth.signUp", {{"email", email}, {"password", password}})["success"], true);
  ASSERT_TRUE(events->waitFor("notice", "key", "auth.sessionNotKept"));
  // A second session in the same run gives the engine another occasion for the notice; the count
  // of one shows that it is not repeated.
  call("auth.signOut");
  ASSERT_EQ(call("auth.signIn", {{"email", email}, {"password", password}})["success"], true);
  EXPECT_EQ(events->count("notice"), 1u);
  EXPECT_FALSE(storedTokens());

  start();  // the next run: signed out, and the stale cached user is gone too
  const Json next = call("auth.initialize");
  // Cleared once the engine has answered and before the checks, so a failing check cannot leave it
  // set.
  unsetenv("VARLUNE_SECRET_STORE");
  EXPECT_EQ(next["isAuthenticated"], false);
  EXPECT_EQ(next["user"]["name"], "Guest");
}

TEST_F(AuthCloudTest, WithoutABackendEveryAccountCallSaysSoAndTheWriterIsTheGuest) {
  // The engine from SetUp was built with an address, so the variable is removed and the engine
  // replaced.
  unsetenv("VARLUNE_SUPABASE_URL");
  start();
  const Json state = call("auth.initialize");
  EXPECT_EQ(state["configured"], false);
  EXPECT_EQ(state["user"]["name"], "Guest");
  const Json refused{{"success", false}, {"error", "Supabase not configured"}};
  EXPECT_EQ(call("auth.signIn", {{"email", "a@b.cd"}, {"password", password}}), refused);
  EXPECT_EQ(call("auth.signUp", {{"email", "a@b.cd"}, {"password", password}}), refused);
  EXPECT_EQ(call("connection.check"), (Json{{"reachable", false}, {"state", "offline"}}));
  // The proxy has counted since SetUp, so this covers the first engine as well: neither of the two
  // opened a connection.
  EXPECT_EQ(proxy->connections(), 0);
}


// Confirmation and password-reset links: the stand-in runs with --confirm-email on and writes its emails to
// VARLUNE_TEST_MAIL_DIR.
class AuthLinksTest : public AuthCloudTest {
 protected:
  void SetUp() override {
    // Skips before the base SetUp, so no proxy or engine is started for nothing.
    if (environment("VARLUNE_TEST_MAIL_DIR").empty()) GTEST_SKIP() << "needs the stand-in with --confirm-email on";
    AuthCloudTest::SetUp();
  }

  // The link of the newest email of this kind to this address.
  std::string mailedLink(const std::string& to, const std::string& kind) {
    std::string newest;
    std::filesystem::file_time_type newestTime;
    for (const auto& entry : std::filesystem::directory_iterator(environment("VARLUNE_TEST_MAIL_DIR"))) {
      if (entry.path().extension() != ".json") continue;
      // Parsing without exceptions turns a file that is still being written into a discarded
      // value, which the next line passes over.
      const Json mail = Json::parse(fileText(entry.path()), nullptr, false);
      if (mail.is_discarded() || mail["to"] != to || mail["kind"] != kind) continue;
      // The first match is taken whatever its time, because newestTime starts at the file clock's
      // epoch, which may lie later than any real file. On equal times the one visited last wins.
      // With no match the result is empty.
      if (newest.empty() || entry.last_write_time() >= newestTime) {
        newest = mail["link"];
        newestTime = entry.last_write_time();
      }
    }
    return newest;
  }

  // Opens a link as a browser would, and gives where it sends the browser (the callback address).
  static std::string landingOf(const std::string& link) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, link.c_str());
    // Only the headers are asked for, and the redirect is not followed, because its target address
    // is the very thing wanted and nothing needs to be listening there.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    std::string landing;
    // A failed request gives an empty landing address, which the callers' prefix checks then
    // report.
    if (curl_easy_perform(easy) == CURLE_OK) {
      char* location = nullptr;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      // The text belongs to the curl handle, so it is copied before the cleanup frees it.
      if (location) landing = location;
    }
    curl_easy_cleanup(easy);
    return landing;
  }

  // The page's location.search and location.hash of a landing address.
  static Json pageParts(const std::string& landing) {
    // The fragment is split off first, so a question mark inside it is not taken for the query.
    // "/auth/callback?type=recovery#access_token=x" gives "?type=recovery" and "#access_token=x";
    // the leading signs stay, and a part that is absent is empty.
    const std::size_t hash = landing.find('#');
    const std::string beforeHash = landing.substr(0, hash);
    const std::size_t question = beforeHash.find('?');
    return Json{{"query", question == std::string::npos ? "" : beforeHash.substr(question)},
                {"fragment", hash == std::string::npos ? "" : landing.substr(hash)}};
  }
};

TEST_F(AuthLinksTest, ASignUpWaitsForItsConfirmationLinkWhichSignsTheWriterIn) {
  const std::string email = freshEmail();
  const Json signedUp = call("auth.signUp", {{"email", email}, {"password", password}, {"name", "Bo"},
                                              {"origin", "http://127.0.0.1:4173"}});
  ASSERT_EQ(signedUp["success"], true) << signedUp.dump();
  // The call succeeds, yet there is no user and no session until the link is opened.
  EXPECT_EQ(signedUp["confirmationPending"], true);
  EXPECT_TRUE(signedUp["user"].is_null());
  EXPECT_EQ(call("auth.currentUser")["isAuthenticated"], false);
  EXPECT_EQ(call("auth.signIn", {{"email", email}, {"password", password}}),
            (Json{{"success", false}, {"error", "Email not confirmed"}}));

  const std::string landing = landingOf(mailedLink(email, "signup"));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix. The
  // token comes in the fragment, which pageParts hands on.
  ASSERT_EQ(landing.rfind("http://127.0.0.1:4173/auth/callback#access_token=", 0), 0u) << landing;
  const Json confirmed = call("auth.completeCallback", pageParts(landing));
  ASSERT_EQ(confirmed["success"], true) << confirmed.dump();
  EXPECT_EQ(confirmed["event"], "SIGNED_IN");
  EXPECT_EQ(confirmed["user"]["name"], "Bo");
  EXPECT_EQ(call("auth.currentUser")["isAuthenticated"], true);
  // Without a recovery link no password may be set without the current one.
  EXPECT_EQ(call("auth.updatePassword", {{"password", "long enough 1"}})["error"], "notAuthenticated");

  // The link works once.
  const Json again = call("auth.completeCallback", pageParts(landingOf(mailedLink(email, "signup"))));
  EXPECT_EQ(again, (Json{{"success", false}, {"error", "Email link is invalid or has expired"}}));
}

TEST_F(AuthLinksTest, AResetLinkLetsTheWriterSetANewPassword) {
  const std::string email = freshEmail();
  ASSERT_EQ(call("auth.signUp", {{"email", email}, {"password", password}})["success"], true);
  call("auth.completeCallback", pageParts(landingOf(mailedLink(email, "signup"))));
  // With no session left, whatever the recovery steps below are allowed to do comes from the link
  // alone.
  call("auth.signOut");

  EXPECT_EQ(call("auth.requestPasswordReset", {{"email", email}, {"origin", "http://127.0.0.1:4173"}}),
            (Json{{"success", true}}));
  // An address without an account gets the same answer, so the reply does not tell which addresses
  // are registered.
  EXPECT_EQ(call("auth.requestPasswordReset", {{"email", "nobody-" + email}}), (Json{{"success", true}}));
  const std::string landing = landingOf(mailedLink(email, "recovery"));
  ASSERT_EQ(landing.rfind("http://127.0.0.1:4173/auth/callback?type=recovery#access_token=", 0), 0u) << landing;
  const Json recovery = call("auth.completeCallback", pageParts(landing));
  ASSERT_EQ(recovery["event"], "PASSWORD_RECOVERY") << recovery.dump();
  ASSERT_TRUE(events->waitFor("auth.changed", "event", "PASSWORD_RECOVERY"));
  // A refused password does not use up the recovery: the next call still succeeds.
  EXPECT_EQ(call("auth.updatePassword", {{"password", "short"}})["error"], "weakPassword");
  EXPECT_EQ(call("auth.updatePassword", {{"password", "a new password"}}), (Json{{"success", true}}));
  // One change ends the recovery. Although the writer is still signed in, a further one without
  // the current password is refused.
  EXPECT_EQ(call("auth.updatePassword", {{"password", "another one 2"}})["error"], "notAuthenticated");

  call("auth.signOut");
  EXPECT_EQ(call("auth.signIn", {{"email", email}, {"password", password}})["success"], false);
  EXPECT_EQ(call("auth.signIn", {{"email", email}, {"password", "a new password"}})["success"], true);
}

}  // namespace
}  // namespace varlune::bridge
