// Refresh-token rotation on the manual clock, with a transport whose answers the test writes: one refresh at a
// time, the new tokens stored before anyone uses them, a refusal ends the session, silence keeps it, and a
// sign-out during a refresh stays a sign-out.
#include "engine/account/SessionKeeper.hpp"

#include "engine/common/ManualScheduler.hpp"

#include <gtest/gtest.h>

#include <deque>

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

// A memory store that remembers what the keeper held when each save happened.
struct WatchedStore : SecretStore {
  MemorySecretStore inner;
  std::vector<std::string> saved;
  Result<std::optional<std::string>> load(const std::string& name) override { return inner.load(name); }
  Status save(const std::string& name, const std::string& secret) override {
    saved.push_back(secret);
    return inner.save(name, secret);
  }
  Status remove(const std::string& name) override { return inner.remove(name); }
  bool persistent() const override { return true; }
};

class SessionKeeperTest : public ::testing::Test {
 protected:
  SessionKeeperTest() {
    keeper.adopt(SessionTokens{"access-1", "refresh-1", clock.nowMs() + 30'000, "u1"});  // within the margin
  }
  nlohmann::json rotated(int n) {
    return {{"access_token", "access-" + std::to_string(n)}, {"refresh_token", "refresh-" + std::to_string(n)},
            {"expires_in", 3600}, {"user", {{"id", "u1"}}}};
  }
  std::string sentRefreshToken(std::size_t i) {
    return nlohmann::json::parse(transport.pending[i].first.body)["refresh_token"];
  }

  ManualScheduler clock;
  ScriptedTransport transport;
  CloudAuthApi api{CloudSettings{"http://127.0.0.1:9", "key"}, transport};
  WatchedStore* store = nullptr;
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
      savesSeen.push_back(store->saved.size());
    });
  }
  ASSERT_EQ(transport.pending.size(), 1u);  // one refresh for all three
  EXPECT_EQ(sentRefreshToken(0), "refresh-1");
  transport.answer(200, rotated(2));
  EXPECT_EQ(tokens, std::vector<std::string>(3, "access-2"));
  EXPECT_EQ(savesSeen, std::vector<std::size_t>(3, 2u));  // the new tokens were stored before anyone got them
  EXPECT_EQ(SessionTokens::fromText(store->saved.back())->refreshToken, "refresh-2");

  // A later refresh presents the new token, never the spent one.
  keeper.refresh([](TokenOutcome) {});
  EXPECT_EQ(sentRefreshToken(0), "refresh-2");
}

TEST_F(SessionKeeperTest, ARefusalEndsTheSessionButSilenceKeepsIt) {
  bool ended = false;
  keeper.onEnded([&] { ended = true; });
  TokenOutcome offline;
  keeper.accessToken([&](TokenOutcome outcome) { offline = outcome; });
  transport.silence();
  EXPECT_FALSE(offline.ok);
  EXPECT_FALSE(offline.ended);
  EXPECT_TRUE(keeper.current());

  TokenOutcome refused;
  keeper.accessToken([&](TokenOutcome outcome) { refused = outcome; });
  transport.answer(400, {{"error_code", "refresh_token_already_used"}, {"msg", "Invalid Refresh Token: Already Used"}});
  EXPECT_TRUE(refused.ended);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(keeper.current());
  EXPECT_FALSE(store->load(kSessionSecretName).value());
}

TEST_F(SessionKeeperTest, ASignOutDuringARefreshIsNotUndoneByItsAnswer) {
  TokenOutcome late;
  keeper.accessToken([&](TokenOutcome outcome) { late = outcome; });
  keeper.clear();
  transport.answer(200, rotated(2));
  EXPECT_FALSE(late.ok);
  EXPECT_FALSE(keeper.current());
  EXPECT_FALSE(store->load(kSessionSecretName).value());
}

TEST_F(SessionKeeperTest, RefreshesOnItsOwnBeforeExpiry) {
  keeper.adopt(SessionTokens{"access-5", "refresh-5", clock.nowMs() + kHour, "u1"});
  clock.advance(kHour - 60'000 - 1);
  EXPECT_TRUE(transport.pending.empty());
  clock.advance(1);
  ASSERT_EQ(transport.pending.size(), 1u);
  EXPECT_EQ(sentRefreshToken(0), "refresh-5");
}

}  // namespace
}  // namespace varlune::account
