#include "engine/common/EventLoop.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/config/Configuration.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace varlune {
namespace {

TEST(ManualScheduler, RunsTimersInDueOrderAndSkipsCancelledOnes) {
  ManualScheduler scheduler;
  std::vector<int> ran;
  scheduler.schedule(30, [&] { ran.push_back(3); });
  scheduler.schedule(10, [&] { ran.push_back(1); });
  const auto cancelled = scheduler.schedule(20, [&] { ran.push_back(2); });
  scheduler.cancel(cancelled);
  scheduler.advance(29);
  EXPECT_EQ(ran, std::vector<int>{1});
  scheduler.advance(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(Debouncer, OnlyTheLastRequestRunsAfterTheQuietTime) {
  ManualScheduler scheduler;
  Debouncer debouncer(scheduler, config::ENTITY_CALC_DEBOUNCE_TIME);
  int value = 0;
  debouncer.request([&] { value = 1; });
  scheduler.advance(config::ENTITY_CALC_DEBOUNCE_TIME - 1);
  debouncer.request([&] { value = 2; });
  scheduler.advance(config::ENTITY_CALC_DEBOUNCE_TIME - 1);
  EXPECT_EQ(value, 0);
  scheduler.advance(1);
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(debouncer.pending());
}

TEST(EventLoop, RunsPostedTasksOnItsOwnThreadInOrder) {
  EventLoop loop;
  std::vector<int> ran;
  std::atomic<bool> onLoop{true};
  for (int i = 0; i < 100; ++i) {
    loop.post([&, i] {
      ran.push_back(i);
      if (!loop.onLoopThread()) onLoop = false;
    });
  }
  loop.runAndWait([] {});
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(onLoop);
}

TEST(EventLoop, ATimerWaitsForItsDelayAndACancelledOneNeverRuns) {
  EventLoop loop;
  std::atomic<int> fired{0};
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> elapsed{0};
  loop.schedule(40, [&] {
    elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    fired++;
  });
  // Scheduled and cancelled in one task on the loop, so a test thread descheduled for longer than the delay
  // cannot let the timer run before it is cancelled.
  loop.runAndWait([&] { loop.cancel(loop.schedule(10, [&] { fired += 100; })); });
  while (fired == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Due times are whole milliseconds of the steady clock, so a timer may run up to 1 ms before its delay.
  EXPECT_GE(elapsed.load(), 39'000);
  EXPECT_EQ(fired.load(), 1);
}

}  // namespace
}  // namespace varlune
