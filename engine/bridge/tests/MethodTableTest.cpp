/*
 * Checks how a method table routes JSON calls, validates their parameters and wraps outcomes as
 * answers. The fixture registers three small methods: one adds, one returns a failure and one
 * throws. Each request goes through dispatch, and the helper insists on exactly one answer. A
 * counter inside the adding handler shows that refused calls do not reach it.
 */
#include "engine/bridge/MethodTable.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace varlune::bridge {
namespace {

class MethodTableTest : public ::testing::Test {
 protected:
  MethodTableTest() {
    // The false marks b as optional. The handler supplies 0 when it is absent, so a = 2 alone
    // would give 2.
    table.addSync("math.add", {{"a", ParamType::Integer}, {"b", ParamType::Integer, false}}, [this](const Json& p) {
      calls++;
      return Result<Json>(Json(p["a"].get<int>() + p.value("b", 0)));
    });
    table.addSync("math.fail", {}, [](const Json&) { return Result<Json>::failure("no such thing"); });
    table.addSync("math.throw", {}, [](const Json&) -> Result<Json> { throw std::runtime_error("boom"); });
  }
  // The callback writes to locals and the count is checked straight away, so the methods used here
  // must answer before dispatch returns.
  Json call(const Json& request) {
    Json answer;
    int answers = 0;
    table.dispatch(request, [&](Json a) {
      answer = std::move(a);
      answers++;
    });
    EXPECT_EQ(answers, 1);
    return answer;
  }
  MethodTable table;
  int calls = 0;
};

TEST_F(MethodTableTest, AnswersAKnownCallWithItsResult) {
  Json answer = call({{"id", 7}, {"method", "math.add"}, {"params", {{"a", 2}, {"b", 3}}}});
  EXPECT_EQ(answer["id"], 7);
  EXPECT_EQ(answer["result"], 5);
}

TEST_F(MethodTableTest, RefusesBadCallsWithoutRunningTheHandler) {
  struct Case {
    Json request;
    const char* code;
    const char* message;
  };
  // Messages are compared in full, so rewording one in the table means changing it here too.
  const Case cases[] = {
      {{{"id", 1}, {"method", "math.nope"}}, kUnknownMethod, "unknown method 'math.nope'"},
      {{{"id", 1}}, kInvalidParams, "a call needs a method name"},
      {{{"id", 1}, {"method", "math.add"}, {"params", Json::object()}}, kInvalidParams,
       "math.add: missing parameter 'a'"},
      {{{"id", 1}, {"method", "math.add"}, {"params", {{"a", "2"}}}}, kInvalidParams,
       "math.add: parameter 'a' must be an integer"},
      {{{"id", 1}, {"method", "math.add"}, {"params", {{"a", 1}, {"c", 1}}}}, kInvalidParams,
       "math.add: unknown parameter 'c'"},
      {{{"id", 1}, {"method", "math.add"}, {"params", Json::array()}}, kInvalidParams,
       "math.add: params must be an object"},
  };
  for (const auto& c : cases) {
    Json answer = call(c.request);
    EXPECT_EQ(answer["error"]["code"], c.code) << c.request.dump();
    EXPECT_EQ(answer["error"]["message"], c.message) << c.request.dump();
  }
  // Stays zero over all the rows; running the handler before its parameters are checked would
  // raise it.
  EXPECT_EQ(calls, 0);
}

TEST_F(MethodTableTest, TurnsFailuresAndExceptionsIntoErrorAnswers) {
  EXPECT_EQ(call({{"id", "a"}, {"method", "math.fail"}})["error"]["code"], kFailed);
  Json thrown = call({{"id", "b"}, {"method", "math.throw"}});
  // The exception's own text becomes the message, under kInternal rather than the kFailed of a
  // returned failure.
  EXPECT_EQ(thrown["error"]["code"], kInternal);
  EXPECT_EQ(thrown["error"]["message"], "boom");
}

}  // namespace
}  // namespace varlune::bridge
