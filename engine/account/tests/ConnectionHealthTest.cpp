// The connection monitor on the manual clock, with a probe whose answers the test decides: how long each takes and
// whether it answers at all.
#include "engine/account/ConnectionHealth.hpp"

#include "engine/common/ManualScheduler.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace varlune::account {
namespace {

// Keeps just the state names of the connection events, in order, so a test can check both which
// changes were announced and that none was announced twice.
struct RecordingSink : EventSink {
  std::vector<std::string> states;
  void emit(std::string_view event, const nlohmann::ordered_json& data) override {
    if (event == "connection.changed") states.push_back(data["state"].get<std::string>());
  }
};

// Each probe takes the next planned answer: after `ms` on the manual clock, answered or not.
struct PlannedProbe {
  struct Plan {
    bool answered;
    std::int64_t ms;
  };
  ManualScheduler& clock;
  std::deque<Plan> plans;
  std::vector<std::int64_t> sentAt;

  ConnectionHealth::Probe probe() {
    // The returned function holds a pointer to this object, so the planned probe must outlive the
    // monitor and stay where it is. The tests declare it before the monitor for that reason to
    // hold at destruction.
    return [this](std::int64_t timeoutMs, std::function<void(ConnectionHealth::ProbeAnswer)> done) {
      sentAt.push_back(clock.nowMs());
      // With no plans left, a probe stays silent for its whole time limit and then reports a
      // failure.
      Plan plan = plans.empty() ? Plan{false, timeoutMs} : plans.front();
      if (!plans.empty()) plans.pop_front();
      // A silent probe never lasts longer than the limit it was given, while an answered one takes
      // its planned time even beyond that.
      const std::int64_t ms = plan.answered ? plan.ms : std::min(plan.ms, timeoutMs);
      clock.schedule(ms, [plan, ms, done] { done({plan.answered, ms, plan.answered ? "" : "no answer"}); });
    };
  }
};

TEST(ConnectionHealth, FastAnswerIsOnlineSlowIsDegradedNoneIsOffline) {
  struct Case {
    PlannedProbe::Plan plan;
    const char* state;
  };
  // Each case gets a fresh clock, sink and monitor, so the single state expected in the sink comes
  // from that case alone.
  for (const Case& c : {Case{{true, 40}, "online"}, Case{{true, 3000}, "degraded"}, Case{{false, 10}, "offline"}}) {
    ManualScheduler clock;
    RecordingSink sink;
    PlannedProbe planned{clock, {c.plan}, {}};
    ConnectionHealth health(clock, sink, planned.probe());
    bool reachable = false;
    bool finished = false;
    health.check([&](bool answered) {
      reachable = answered;
      finished = true;
    });
    // The slowest plan takes exactly 3000 ms, so its answer falls due at the very end of this
    // step.
    clock.advance(3000);
    ASSERT_TRUE(finished) << c.state;
    // A slow answer still counts as reachable: the degraded case passes true to the callback.
    EXPECT_EQ(reachable, c.plan.answered) << c.state;
    EXPECT_STREQ(connectionStateName(health.state()), c.state);
    EXPECT_EQ(sink.states, std::vector<std::string>({c.state}));
  }
}

TEST(ConnectionHealth, FailuresRetryAfter5_10_20SecondsAndAFastSuccessResetsTheDelay) {
  ManualScheduler clock;
  RecordingSink sink;
  // Three refused checks (each fails at once), then a fast answer, then another failure.
  PlannedProbe planned{clock, {{false, 0}, {false, 0}, {false, 0}, {true, 10}, {false, 0}}, {}};
  ConnectionHealth health(clock, sink, planned.probe());
  const std::int64_t start = clock.nowMs();
  health.check();
  // The probes go out at 0, 5000, 15000 and 35000 ms. The extra 100 ms leaves room for the fourth
  // one's answer, which takes 10 ms.
  clock.advance(5000 + 10000 + 20000 + 100);
  ASSERT_EQ(planned.sentAt.size(), 4u);
  EXPECT_EQ(planned.sentAt[1] - start, 5000);
  EXPECT_EQ(planned.sentAt[2] - planned.sentAt[1], 10000);
  EXPECT_EQ(planned.sentAt[3] - planned.sentAt[2], 20000);
  EXPECT_EQ(health.state(), ConnectionState::Online);
  EXPECT_EQ(health.reconnectAttempts(), 0);

  // The next failure starts again at 5 s.
  health.check();
  clock.advance(1);
  EXPECT_EQ(health.state(), ConnectionState::Offline);
  clock.advance(5000);
  // The manual check is the fifth probe, sent at 35100 ms, and its retry is the sixth, at 40100
  // ms. Without the reset the delay would have gone on growing to 40 s.
  ASSERT_EQ(planned.sentAt.size(), 6u);
  EXPECT_EQ(planned.sentAt[5] - planned.sentAt[4], 5000);
  // Three failures in a row add a single "offline", because an event is sent when the state
  // changes and not after each check.
  EXPECT_EQ(sink.states, std::vector<std::string>({"offline", "online", "offline"}));
}

TEST(ConnectionHealth, RetriesGrowTo40AndThenEvery60Seconds) {
  ManualScheduler clock;
  RecordingSink sink;
  PlannedProbe planned{clock, {}, {}};  // never answers; each check fails after its 10 s limit
  // These plans fail after 0 ms, so no probe time is mixed into the gaps measured below and they
  // equal the retry delays.
  for (int i = 0; i < 8; ++i) planned.plans.push_back({false, 0});
  ConnectionHealth health(clock, sink, planned.probe());
  health.check();
  // The steps add up to 195 s, with probes at 0, 5, 15, 35, 75, 135 and 195 s: seven probes, hence
  // six gaps.
  clock.advance(5000 + 10000 + 20000 + 40000 + 60000 + 60000);
  ASSERT_GE(planned.sentAt.size(), 7u);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < planned.sentAt.size(); ++i) gaps.push_back(planned.sentAt[i] - planned.sentAt[i - 1]);
  EXPECT_EQ(gaps, std::vector<std::int64_t>({5000, 10000, 20000, 40000, 60000, 60000}));
}

TEST(ConnectionHealth, AnOlderCheckFinishingLastNeverOverwritesANewerResult) {
  ManualScheduler clock;
  RecordingSink sink;
  // The first check hangs 9 s and then fails; the second answers fast meanwhile.
  PlannedProbe planned{clock, {{false, 9000}, {true, 20}}, {}};
  ConnectionHealth health(clock, sink, planned.probe());
  health.check();
  clock.advance(100);
  health.check();
  clock.advance(100);
  EXPECT_EQ(health.state(), ConnectionState::Online);
  clock.advance(9000);
  EXPECT_EQ(health.state(), ConnectionState::Online);
  // The outdated failure must not count as a reconnect attempt either, or it would lengthen a
  // later retry delay.
  EXPECT_EQ(health.reconnectAttempts(), 0);
  EXPECT_EQ(sink.states, std::vector<std::string>({"online"}));
}

TEST(ConnectionHealth, NotConfiguredIsOfflineWithoutRetriesAndTimeoutsDegrade) {
  ManualScheduler clock;
  RecordingSink sink;
  // An empty probe function stands for a backend that is not configured; the state is known
  // without moving the clock.
  ConnectionHealth health(clock, sink, {});
  health.start();
  EXPECT_EQ(health.state(), ConnectionState::Offline);
  const std::size_t waiting = clock.waiting();  // only the periodic check
  EXPECT_EQ(waiting, 1u);

  PlannedProbe planned{clock, {{true, 10}}, {}};
  ConnectionHealth configured(clock, sink, planned.probe());
  configured.check();
  clock.advance(50);
  ASSERT_EQ(configured.state(), ConnectionState::Online);
  // A timeout reported by another request lowers an online state at once, without a new probe.
  configured.reportTimeout("update-profile");
  EXPECT_EQ(configured.state(), ConnectionState::Degraded);
}

TEST(ConnectionHealth, PeriodicChecksRunEvery30Seconds) {
  ManualScheduler clock;
  RecordingSink sink;
  PlannedProbe planned{clock, {}, {}};
  for (int i = 0; i < 5; ++i) planned.plans.push_back({true, 10});
  ConnectionHealth health(clock, sink, planned.probe());
  const std::int64_t start = clock.nowMs();
  health.start();
  clock.advance(90'000);
  // Starting sends a probe immediately, so 90 s hold four of them, at 0, 30, 60 and 90 s.
  ASSERT_EQ(planned.sentAt.size(), 4u);
  EXPECT_EQ(planned.sentAt[3] - start, 90'000);
  health.stop();
  // Two more periods pass here, and the fourth probe's answer, due 10 ms after it was sent,
  // arrives after the stop; neither may lead to another probe.
  clock.advance(60'000);
  EXPECT_EQ(planned.sentAt.size(), 4u);
}

}  // namespace
}  // namespace varlune::account
