// The debounced calculator: a burst of requests costs one calculation, and only the last request hears back.
#include "engine/analysis/entities/EntityCalculator.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/config/Configuration.hpp"

#include <gtest/gtest.h>

namespace varlune::analysis {
namespace {

using namespace testing;

// Drives the calculator with a ManualScheduler, so time passes only when a test advances it. A
// request brings the stored text, a script id, a callback for the lists and, if wanted, one for
// being superseded. Each new request replaces the waiting one and starts the quiet time again.
TEST(EntityCalculator, RunsOnlyTheLastRequestAfterTheQuietTime) {
  ManualScheduler scheduler;
  EntityCalculator calculator(scheduler);
  std::vector<std::string> delivered;
  int superseded = 0;
  const auto request = [&](std::string title, std::string scriptId) {
    calculator.request(stored({heading(title)}), scriptId,
                       [&delivered](EntityLists lists) { delivered.push_back(lists.scenes.at(0).title); },
                       [&superseded] { ++superseded; });
  };
  const std::int64_t quiet = config::ENTITY_CALC_DEBOUNCE_TIME;
  request("INT. ONE", "script-a");
  // One step short of the quiet time, so the first request is still waiting when the second
  // replaces it.
  scheduler.advance(quiet - 1);
  request("INT. TWO", "script-a");
  scheduler.advance(quiet - 1);
  request("INT. THREE", "script-b");  // the last submission wins, whichever script it is for
  EXPECT_TRUE(calculator.calculating());
  EXPECT_EQ(superseded, 2);
  scheduler.advance(quiet - 1);
  EXPECT_TRUE(delivered.empty());
  scheduler.advance(1);
  EXPECT_EQ(delivered, (std::vector<std::string>{"INT. THREE"}));
  EXPECT_FALSE(calculator.calculating());
  // A long further wait shows that the two replaced requests left no timer behind that could
  // deliver late.
  scheduler.advance(10 * quiet);
  EXPECT_EQ(delivered.size(), 1u);
}

TEST(EntityCalculator, AcceptsANewRequestFromItsOwnCallback) {
  ManualScheduler scheduler;
  EntityCalculator calculator(scheduler);
  int calls = 0;
  std::function<void(EntityLists)> again = [&](EntityLists) {
    // Only the first call asks again, which ends the chain after two calculations.
    if (++calls == 1) calculator.request(stored({heading("INT. B")}), "script-a", again);
  };
  calculator.request(stored({heading("INT. A")}), "script-a", again);
  scheduler.advance(config::ENTITY_CALC_DEBOUNCE_TIME);
  // The request made inside the callback must survive the end of the calculation that called it;
  // resetting the state after the callback would lose it.
  EXPECT_TRUE(calculator.calculating());
  scheduler.advance(config::ENTITY_CALC_DEBOUNCE_TIME);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(calculator.calculating());
}

}  // namespace
}  // namespace varlune::analysis
