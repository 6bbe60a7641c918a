// Refresh-token rotation on the manual clock, with a transport whose answers the test writes: one refresh at a
// time, the new tokens stored before anyone uses them, a refusal ends the session, silence keeps it, a sign-out
// during a refresh stays a sign-out, and a token spent by another process of the profile is taken from the store.
// The secret store runs on a thread of its own: one that hangs costs its time limit, never the loop.
#include "engine/account/SessionKeeper.hpp"

#include "engine/common/ManualScheduler.hpp"
#include "engine/config/Configuration.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace varlune::account {
namespace {

constexpr std::int64_t kHour = 3'600'000;

struct ScriptedTransport : HttpTransport {
  std::deque<std::pair<HttpRequest, Done>> pending;
  void send(HttpRequest request, Done done) override { pending.emplace_back(std::move(request), std::move(done)); }
  void answer(int status, const nlohmann::json& body) {
    auto [request, done] = std::move(pending.front());
    pending.pop_front();
    done(HttpResponse{true, false, status, body.dump(), {}, 5});
  }
  void silence() {
    auto [request, done] = std::move(pending.front());
    pending.pop_front();
    done(HttpResponse{false, true, 0, {}, "Timeout was reached", 5000});
  }
};

// A memory store that remembers what the keeper held when each save happened. Used from the store's thread and
// read by the test once that thread has answered.
struct WatchedStore : SecretStore {
  std::mutex mutex;
  MemorySecretStore inner;
  std::vector<std::string> saved;
  Result<std::optional<std::string>> load(const std::string& name) override {
    std::lock_guard lock(mutex);
    return inner.load(name);
  }
  Status save(const std::string& name, const std::string& secret) override {
    std::lock_guard lock(mutex);
    saved.push_back(secret);
    return inner.save(name, secret);
  }
  Status remove(const std::string& name) override {
    std::lock_guard lock(mutex);
    return inner.remove(name);
  }
  bool persistent() const override { return true; }
  std::size_t saves() {
    std::lock_guard lock(mutex);
    return saved.size();
  }
};

// A Secret Service that never answers until the test lets it go.
struct HungStore : SecretStore {
  std::mutex mutex;
  std::condition_variable released;
  bool free = false;
  void hang() {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return free; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      free = true;
    }
    released.notify_all();
  }
  Result<std::optional<std::string>> load(const std::string&) override {
    hang();
    return std::optional<std::string>(SessionTokens{"late", "late", 0, "u1"}.toText());
  }
  Status save(const std::string&, const std::string&) override {
    hang();
    return ok();
  }
  Status remove(const std::string&) override {
    hang();
    return ok();
  }
  bool persistent() const override { return true; }
};

// Runs what the store's thread posted back until the condition holds; false after two seconds.
template <typename Condition>
bool settle(ManualScheduler& clock, Condition condition) {
  for (int i = 0; i < 2000; ++i) {
    clock.runPending();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class SessionKeeperTest : public ::testing::Test {
 protected:
  SessionKeeperTest() {
    bool kept = false;
    keeper.adopt(SessionTokens{"access-1", "refresh-1", clock.nowMs() + 30'000, "u1"},  // within the margin
                 [&](bool) { kept = true; });
    EXPECT_TRUE(settle(clock, [&] { return kept; }));
  }
  nlohmann::json rotated(int n) {
    return {{"access_token", "access-" + std::to_string(n)}, {"refresh_token", "refresh-" + std::to_string(n)},
            {"expires_in", 3600}, {"user", {{"id", "u1"}}}};
  }
  std::string sentRefreshToken(std::size_t i) {
    return nlohmann::json::parse(transport.pending[i].first.body)["refresh_token"];
  }
  bool settled(std::function<bool()> condition) { return settle(clock, std::move(condition)); }
  std::optional<std::string> stored() { return store.load()->load(kSessionSecretName).value(); }

  ManualScheduler clock;
  ScriptedTransport transport;
  CloudAuthApi api{CloudSettings{"http://127.0.0.1:9", "key"}, transport};
  std::atomic<WatchedStore*> store = nullptr;
  SessionKeeper keeper{clock, api, [this] {
                         auto made = std::make_unique<WatchedStore>();
                         store = made.get();
                         return made;
                       }};
};

TEST_F(SessionKeeperTest, ConcurrentAskersShareOneRefreshAndGetTheStoredNewToken) {
  std::vector<std::string> tokens;
  std::vector<std::size_t> savesSeen;
  for (int i = 0; i < 3; ++i) {
    keeper.accessToken([&](TokenOutcome outcome) {
      tokens.push_back(outcome.accessToken);
      savesSeen.push_back(store.load()->saves());
    });
  }
  ASSERT_EQ(transport.pending.size(), 1u);  // one refresh for all three
  EXPECT_EQ(sentRefreshToken(0), "refresh-1");
  transport.answer(200, rotated(2));
  ASSERT_TRUE(settled([&] { return tokens.size() == 3; }));
  EXPECT_EQ(tokens, std::vector<std::string>(3, "access-2"));
  EXPECT_EQ(savesSeen, std::vector<std::size_t>(3, 2u));  // the new tokens were stored before anyone got them
  EXPECT_EQ(SessionTokens::fromText(store.load()->saved.back())->refreshToken, "refresh-2");

  // A later refresh presents the new token, never the spent one.
  keeper.refresh([](TokenOutcome) {});
  ASSERT_TRUE(settled([&] { return !transport.pending.empty(); }));
  EXPECT_EQ(sentRefreshToken(0), "refresh-2");
}

TEST_F(SessionKeeperTest, ARefusalEndsTheSessionButSilenceKeepsIt) {
  bool ended = false;
  keeper.onEnded([&] { ended = true; });
  std::optional<TokenOutcome> offline;
  keeper.accessToken([&](TokenOutcome outcome) { offline = outcome; });
  transport.silence();
  ASSERT_TRUE(offline);
  EXPECT_FALSE(offline->ok);
  EXPECT_FALSE(offline->ended);
  EXPECT_TRUE(keeper.current());

  std::optional<TokenOutcome> refused;
  keeper.accessToken([&](TokenOutcome outcome) { refused = outcome; });
  transport.answer(400, {{"error_code", "session_not_found"}, {"msg", "Session not found"}});
  ASSERT_TRUE(settled([&] { return refused.has_value(); }));
  EXPECT_TRUE(refused->ended);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(keeper.current());
  EXPECT_TRUE(settled([&] { return !stored(); }));
}

TEST_F(SessionKeeperTest, ATokenAlreadyUsedCarriesOnWithTheSessionStoredSinceAndEndsWhenThereIsNone) {
  // Another process of this profile refreshed: its tokens are in the store, ours are spent.
  const SessionTokens elsewhere{"access-9", "refresh-9", clock.nowMs() + kHour, "u1"};
  ASSERT_TRUE(store.load()->save(kSessionSecretName, elsewhere.toText()));
  const nlohmann::json alreadyUsed{{"error_code", "refresh_token_already_used"},
                                   {"msg", "Invalid Refresh Token: Already Used"}};
  bool ended = false;
  keeper.onEnded([&] { ended = true; });
  std::optional<TokenOutcome> first;
  keeper.accessToken([&](TokenOutcome outcome) { first = outcome; });
  transport.answer(400, alreadyUsed);
  ASSERT_TRUE(settled([&] { return first.has_value(); }));
  EXPECT_TRUE(first->ok);
  EXPECT_EQ(first->accessToken, "access-9");
  EXPECT_FALSE(ended);
  EXPECT_EQ(keeper.current()->refreshToken, "refresh-9");

  // Spent again with nothing newer stored: the session ends.
  std::optional<TokenOutcome> second;
  keeper.refresh([&](TokenOutcome outcome) { second = outcome; });
  ASSERT_TRUE(settled([&] { return !transport.pending.empty(); }));
  EXPECT_EQ(sentRefreshToken(0), "refresh-9");
  transport.answer(400, alreadyUsed);
  ASSERT_TRUE(settled([&] { return second.has_value(); }));
  EXPECT_TRUE(second->ended);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(keeper.current());
}

TEST_F(SessionKeeperTest, ASignOutDuringARefreshIsNotUndoneByItsAnswer) {
  std::optional<TokenOutcome> late;
  keeper.accessToken([&](TokenOutcome outcome) { late = outcome; });
  keeper.clear();
  transport.answer(200, rotated(2));
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->ok);
  EXPECT_FALSE(keeper.current());
  EXPECT_TRUE(settled([&] { return !stored(); }));
}

TEST_F(SessionKeeperTest, RefreshesOnItsOwnBeforeExpiry) {
  bool kept = false;
  keeper.adopt(SessionTokens{"access-5", "refresh-5", clock.nowMs() + kHour, "u1"}, [&](bool) { kept = true; });
  ASSERT_TRUE(settled([&] { return kept; }));
  clock.advance(kHour - 60'000 - 1);
  EXPECT_TRUE(transport.pending.empty());
  clock.advance(1);
  ASSERT_EQ(transport.pending.size(), 1u);
  EXPECT_EQ(sentRefreshToken(0), "refresh-5");
}

TEST(SessionKeeperHungStore, AHungSecretServiceCostsItsTimeLimitNotTheLoop) {
  ManualScheduler clock;
  ScriptedTransport transport;
  CloudAuthApi api{CloudSettings{"http://127.0.0.1:9", "key"}, transport};
  auto hung = std::make_shared<HungStore>();
  struct Borrowed : SecretStore {
    std::shared_ptr<HungStore> inner;
    explicit Borrowed(std::shared_ptr<HungStore> store) : inner(std::move(store)) {}
    Result<std::optional<std::string>> load(const std::string& name) override { return inner->load(name); }
    Status save(const std::string& name, const std::string& secret) override { return inner->save(name, secret); }
    Status remove(const std::string& name) override { return inner->remove(name); }
    bool persistent() const override { return true; }
  };
  {
    SessionKeeper keeper{clock, api, [hung] { return std::make_unique<Borrowed>(hung); }};
    bool memoryOnly = false;
    keeper.onMemoryOnly([&] { memoryOnly = true; });

    // The start-up read waits on the keyring; the loop does not: its other timers run on time.
    bool loaded = false;
    bool otherTimer = false;
    const auto started = std::chrono::steady_clock::now();
    keeper.load([&] { loaded = true; });
    clock.schedule(100, [&] { otherTimer = true; });
    clock.advance(100);
    EXPECT_TRUE(otherTimer);
    EXPECT_FALSE(loaded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    // At the time limit the read is given up: no stored session, and the program carries on in memory.
    clock.advance(config::REQUEST_TIMEOUT_MS);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(keeper.current());

    // A sign-in is kept in memory at once; the store, known to hang now, is not waited for again.
    std::optional<bool> kept;
    keeper.adopt(SessionTokens{"access-1", "refresh-1", clock.nowMs() + kHour, "u1"}, [&](bool held) { kept = held; });
    EXPECT_EQ(keeper.current()->accessToken, "access-1");
    ASSERT_TRUE(settle(clock, [&] { return kept.has_value(); }));
    EXPECT_FALSE(*kept);
    EXPECT_TRUE(memoryOnly);

    // The keyring wakes up late: what it finally answers is not delivered over the session in memory.
    hung->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.runPending();
    EXPECT_EQ(keeper.current()->accessToken, "access-1");
  }
}

}  // namespace
}  // namespace varlune::account
