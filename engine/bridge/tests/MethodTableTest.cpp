/*
 * Exercises MethodTable with a small contract parsed from a JSON literal. The fixture registers a
 * handler for each method of that contract, and a helper dispatches a request and hands back the
 * reply. The math.add handler returns a fixture field and counts its runs, so a test can change
 * what comes back and see whether the handler was reached. Expected refusals are compared by code
 * and, in most cases, by the exact message.
 */
#include "engine/bridge/MethodTable.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace varlune::bridge {
namespace {

// Tests depend on the details here: a is required, b and note are optional, total is required, and
// math.add comes first because the description test reads it at index 0.
BridgeContract mathContract() {
  auto contract = BridgeContract::parse(Json::parse(R"({"math": {
    "types": [{"name": "Sum", "fields": [{"name": "total", "type": "number"}, {"name": "note", "type": "string",
               "optional": true}]}],
    "areas": [{"export": "mathMethods", "methods": [
      {"key": "add", "method": "math.add", "params": [{"name": "a", "kind": "integer"},
                                                    {"name": "b", "kind": "integer", "optional": true}],
       "result": "Sum"},
      {"key": "fail", "method": "math.fail", "result": "boolean"},
      {"key": "throw", "method": "math.throw", "result": "boolean"}]}]}})"));
  // A literal that no longer parses stops the fixture here, before value() is taken from a failed
  // result.
  if (!contract) throw std::logic_error(contract.error());
  return std::move(contract).value();
}

class MethodTableTest : public ::testing::Test {
 protected:
  MethodTableTest() {
    // The lambda captures the fixture and reads answer when the call runs, so a test that assigns
    // answer changes the next reply without registering again.
    table.addSync("math.add", [this](const Json&) {
      calls++;
      return Result<Json>(answer);
    });
    table.addSync("math.fail", [](const Json&) { return Result<Json>::failure("no such thing"); });
    table.addSync("math.throw", [](const Json&) -> Result<Json> { throw std::runtime_error("boom"); });
  }
  // Relies on dispatch answering before it returns: the callback writes to locals of this
  // function. A missing or repeated answer fails the count.
  Json call(const Json& request) {
    Json reply;
    int answers = 0;
    table.dispatch(request, [&](Json a) {
      reply = std::move(a);
      answers++;
    });
    EXPECT_EQ(answers, 1);
    return reply;
  }
  BridgeContract contract = mathContract();
  // Built from contract, so it must stay declared after it; members are initialised in declaration
  // order.
  MethodTable table{contract};
  Json answer = Json{{"total", 5}};
  int calls = 0;
};

TEST_F(MethodTableTest, AnswersAKnownCallWithItsResult) {
  Json reply = call({{"id", 7}, {"method", "math.add"}, {"params", {{"a", 2}, {"b", 3}}}});
  EXPECT_EQ(reply["id"], 7);
  EXPECT_EQ(reply["result"], answer);
}

TEST_F(MethodTableTest, RefusesBadCallsWithoutRunningTheHandler) {
  struct Case {
    Json request;
    const char* code;
    const char* message;
  };
  // Each math.add case breaks one rule: "2" is a string where an integer is due, and {a: 1, c: 1}
  // satisfies a but names a parameter the contract lacks.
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
    Json reply = call(c.request);
    EXPECT_EQ(reply["error"]["code"], c.code) << c.request.dump();
    EXPECT_EQ(reply["error"]["message"], c.message) << c.request.dump();
  }
  // Four of the cases name math.add, so a check made after the handler ran would show up in this
  // counter.
  EXPECT_EQ(calls, 0);
}

TEST_F(MethodTableTest, TurnsFailuresAndExceptionsIntoErrorAnswers) {
  // A returned failure becomes kFailed; an exception thrown by the handler becomes kInternal with
  // its what() text as the message.
  EXPECT_EQ(call({{"id", "a"}, {"method", "math.fail"}})["error"]["code"], kFailed);
  Json thrown = call({{"id", "b"}, {"method", "math.throw"}});
  EXPECT_EQ(thrown["error"]["code"], kInternal);
  EXPECT_EQ(thrown["error"]["message"], "boom");
}

TEST_F(MethodTableTest, RegistersOnlyWhatTheContractDescribes) {
  // math.divide is absent from the contract, while math.add is in it but was already registered by
  // the fixture.
  EXPECT_THROW(table.addSync("math.divide", [](const Json&) { return Result<Json>(Json(1)); }), std::logic_error);
  EXPECT_THROW(table.addSync("math.add", [](const Json&) { return Result<Json>(Json(1)); }), std::logic_error);
  // Starts without handlers, so the refusal that follows comes from the parameter list and not
  // from a duplicate name.
  MethodTable other{contract};
  // Parameters written out beside the handler must be the contract's.
  EXPECT_THROW(other.addSync("math.add", {{"a", ParamType::Number}}, [](const Json&) { return Result<Json>(Json(1)); }),
               std::logic_error);
  // The order of written parameters does not matter: b comes before a here. The false marks b as
  // optional, as in the contract.
  other.addSync("math.add", {{"b", ParamType::Integer, false}, {"a", ParamType::Integer}},
                [](const Json&) { return Result<Json>(Json(1)); });
  EXPECT_EQ(other.unregistered(), (std::vector<std::string>{"math.fail", "math.throw"}));
}

TEST_F(MethodTableTest, InCheckingModeAnAnswerThatLeavesTheContractIsAnError) {
  const Json request{{"id", 1}, {"method", "math.add"}, {"params", {{"a", 1}}}};
  answer = Json{{"sum", 5}};  // a result field renamed on one side only
  EXPECT_EQ(call(request)["result"], answer) << "without checking the answer goes out as it is";
  // From here the same {"sum": 5} that just went out as a result is refused, because the required
  // total is missing.
  table.setChecking(true);
  Json reply = call(request);
  EXPECT_EQ(reply["error"]["code"], kInternal);
  EXPECT_EQ(reply["error"]["message"], "the answer of math.add is not a Sum: missing field 'total'");
  // The optional note may be present; the earlier fixture answer shows it may also be left out.
  answer = Json{{"total", 5}, {"note", "carried"}};
  EXPECT_EQ(call(request)["result"], answer);
}

TEST_F(MethodTableTest, DescribesEachMethodWithItsParametersAndResult) {
  const Json description = table.describe();
  ASSERT_EQ(description["methods"].size(), 3u);
  EXPECT_EQ(description["methods"][0],
            Json::parse(R"({"method": "math.add", "params": [
              {"name": "a", "type": "integer", "required": true, "nullable": false},
              {"name": "b", "type": "integer", "required": false, "nullable": false}], "result": "Sum"})"));
}

}  // namespace
}  // namespace varlune::bridge
