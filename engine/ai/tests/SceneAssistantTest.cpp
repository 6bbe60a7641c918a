// The assistant's road to the model, with a scripted transport in place of the network: the guard refuses before
// anything is sent, the request is the proxy's body with the session's token and a real time limit, and every kind
// of failure reaches the caller as the text the writer will read.
#include "engine/ai/SceneAssistant.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace varlune::ai {
namespace {

// Stands in for the network by queueing each request with its completion and returning without
// calling it. A test can therefore look at the assistant between sending and answering, and
// decides itself when the reply arrives.
struct ScriptedTransport : account::HttpTransport {
  std::deque<std::pair<account::HttpRequest, Done>> pending;
  void send(account::HttpRequest request, Done done) override {
    pending.emplace_back(std::move(request), std::move(done));
  }
  account::HttpRequest answer(int status, std::string body) {
    // A request must be waiting, since front() on an empty deque is undefined. The pair leaves the
    // queue before done runs, so the queue is already up to date when the assistant reacts to the
    // reply.
    auto [request, done] = std::move(pending.front());
    pending.pop_front();
    // An error status such as 502 passes through here with the same two leading flags as a 200, so
    // only status and body tell the cases apart.
    done(account::HttpResponse{true, false, status, std::move(body), {}, 5});
    return request;
  }
};

// Members are built in declaration order: settings and http must precede client, and client must
// precede assistant. The lambdas capture this and read token, enabled and signedIn when called, so
// a test may change those after construction but must not copy or move the fixture.
struct Fixture {
  account::CloudSettings settings{"https://cloud.example", "sb_publishable_key"};
  ScriptedTransport http;
  std::optional<std::string> token = "access-token";
  bool enabled = true;
  bool signedIn = true;
  // The token is handed over at once, within the call, which is why a request is already in
  // pending when generateScenes returns.
  LlmProxyClient client{settings, http, [this](LlmProxyClient::TokenDone done) { done(token); }};
  SceneAssistant assistant{client, {[this] { return enabled; }, [this] { return signedIn; }}};
  std::optional<AssistantOutcome> outcome;

  // The callback writes into this fixture, so the fixture must outlive it. A later result
  // overwrites an earlier one, and an empty outcome means that nothing has been reported yet.
  SceneAssistant::Done keep() {
    return [this](AssistantOutcome result) { outcome = std::move(result); };
  }
};

// The second scene is the last and holds only a heading, so regenerating it has a previous scene
// to quote but no next one.
document::Document twoScenes() {
  document::Document document;
  document.blocks = {document::makeScriptParagraph("heading", "INT. HALL - DAY"),
                     document::makeScriptParagraph("character", "MARY"),
                     document::makeScriptParagraph("dialogue", "Hello."),
                     document::makeScriptParagraph("heading", "EXT. ROAD - NIGHT")};
  return document;
}

// In a raw string the \n stays as two characters, and the JSON parser turns it into the line break
// that separates the two marked lines.
constexpr const char* kReply = R"({"success":true,"content":"[HEADING] INT. ATTIC - DAY\n[ACTION] Dust.","usage":{"totalTokens":9}})";

TEST(SceneAssistant, SendsTheProxyBodyWithTheSessionTokenAndATimeLimit) {
  Fixture f;
  f.assistant.generateScenes(twoScenes(), 2, "", f.keep());
  // Stops the test here if nothing was sent, because answer() needs a waiting request.
  ASSERT_EQ(f.http.pending.size(), 1u);
  EXPECT_TRUE(f.assistant.busy());
  const account::HttpRequest sent = f.http.answer(200, kReply);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url, "https://cloud.example/functions/v1/llm-proxy");
  EXPECT_EQ(sent.timeoutMs, config::AI_REQUEST_TIMEOUT_MS);
  // Looks for an exact name and value pair, upper and lower case included, wherever it stands
  // among the headers.
  const auto has = [&](const char* name, const std::string& value) {
    return std::find(sent.headers.begin(), sent.headers.end(), std::pair<std::string, std::string>{name, value}) !=
           sent.headers.end();
  };
  EXPECT_TRUE(has("Authorization", "Bearer access-token"));
  EXPECT_TRUE(has("apikey", "sb_publishable_key"));
  const auto body = nlohmann::json::parse(sent.body);
  EXPECT_FALSE(body.contains("model"));
  EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.7);
  EXPECT_EQ(body["maxTokens"], 2000);
  ASSERT_EQ(body["messages"].size(), 2u);
  EXPECT_EQ(body["messages"][0]["role"], "system");
  const std::string user = body["messages"][1]["content"];
  EXPECT_NE(user.find("Write 2 new scenes that continue the story naturally."), std::string::npos);
  // MARY appears only as a cue in twoScenes, so finding the name here shows that the prompt draws
  // on the document.
  EXPECT_NE(user.find("CHARACTERS IN THIS SCRIPT: MARY"), std::string::npos);

  ASSERT_TRUE(f.outcome.has_value());
  EXPECT_TRUE(f.outcome->success);
  EXPECT_EQ(f.outcome->lines, (std::vector<ParsedLine>{{"heading", "INT. ATTIC - DAY"}, {"action", "Dust."}}));
  EXPECT_FALSE(f.assistant.busy());
}

TEST(SceneAssistant, TheGuardRefusesBeforeAnyRequest) {
  struct Case {
    const char* what;
    bool enabled;
    bool signedIn;
    bool hasToken;
    const char* reason;
    const char* error;
  };
  // Each row turns off exactly one condition, so the refusal can be put down to that condition.
  // The first two are told by their reason alone, with an empty error, while a missing token is a
  // FAILED outcome with a text.
  const Case cases[] = {
      {"switched off", false, true, true, reason::DISABLED, ""},
      {"anonymous writer", true, false, true, reason::NOT_AUTHENTICATED, ""},
      {"no session", true, true, false, reason::FAILED, "Not authenticated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.enabled = c.enabled;
    f.signedIn = c.signedIn;
    if (!c.hasToken) f.token.reset();
    f.assistant.generateScenes(twoScenes(), 1, "", f.keep());
    EXPECT_TRUE(f.http.pending.empty());
    ASSERT_TRUE(f.outcome.has_value());
    EXPECT_FALSE(f.outcome->success);
    EXPECT_EQ(f.outcome->reason, c.reason);
    EXPECT_EQ(f.outcome->error, c.error);
    EXPECT_FALSE(f.assistant.busy());
  }

  // One action at a time: a second one is refused while the first runs.
  Fixture f;
  f.assistant.generateScenes(twoScenes(), 1, "", f.keep());
  // The id "any" is made up, so getting BUSY and not MISSING_SCENE shows that the busy check comes
  // before the search for the scene.
  f.assistant.regenerateScene(twoScenes(), "s", "any", "", f.keep());
  // The first request is still unanswered, so this outcome can only come from the second call.
  EXPECT_EQ(f.outcome->reason, reason::BUSY);
  EXPECT_EQ(f.http.pending.size(), 1u);
}

TEST(SceneAssistant, FailuresReachTheCallerAsTheirText) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    const char* error;
  };
  // The error text depends on how much of the answer is usable: the body's own error if it has
  // one, a general text for success false without one, and otherwise a text chosen by whether the
  // status was 200 or 502.
  const Case cases[] = {
      {"the function's JSON error text, unchanged", 429, R"J({"success":false,"error":"Daily limit reached (50 requests)"})J",
       "Daily limit reached (50 requests)"},
      {"an unsuccessful answer", 200, R"({"success":false})", "AI request failed"},
      {"no JSON at all", 200, "<html>", "No response from AI service"},
      {"a gateway page", 502, "Bad gateway", "Edge Function returned a non-2xx status code (502)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.assistant.generateScenes(twoScenes(), 1, "", f.keep());
    f.http.answer(c.status, c.body);
    ASSERT_TRUE(f.outcome.has_value());
    EXPECT_EQ(f.outcome->reason, reason::FAILED);
    EXPECT_EQ(f.outcome->error, c.error);
  }
  Fixture timedOut;
  timedOut.assistant.generateScenes(twoScenes(), 1, "", timedOut.keep());
  // answer() can only deliver a completed response, so the timeout is passed to the stored
  // callback directly.
  auto [request, done] = std::move(timedOut.http.pending.front());
  done(account::HttpResponse{false, true, 0, {}, "timed out", 90000});
  // The transport's own "timed out" is replaced by the assistant's wording.
  EXPECT_EQ(timedOut.outcome->error, "AI request timed out");
}

TEST(SceneAssistant, RegenerationFindsTheSceneAndRefusesAnEmptyReply) {
  Fixture f;
  const document::Document document = twoScenes();
  const ScenePosition second = findScene(document, "script-1", "missing");
  EXPECT_EQ(second.index, -1);
  f.assistant.regenerateScene(document, "script-1", "missing", "", f.keep());
  EXPECT_EQ(f.outcome->reason, reason::MISSING_SCENE);
  EXPECT_TRUE(f.http.pending.empty());

  // The id of the second scene, as the entity calculation makes it.
  std::string secondId;
  analysis::EntityLists lists = analysis::calculateEntities(document, "script-1");
  // The id depends on the script id, so the calculation above and the call below must both use
  // "script-1". at() throws if the second scene is absent.
  secondId = lists.scenes.at(1).id;
  // Clears the MISSING_SCENE result, so that the checks below cannot be met by the earlier call.
  f.outcome.reset();
  f.assistant.regenerateScene(document, "script-1", secondId, "More rain.", f.keep());
  ASSERT_EQ(f.http.pending.size(), 1u);
  // Reads the body while the request stays queued, because answer() still has to take it further
  // down.
  const std::string user = nlohmann::json::parse(f.http.pending.front().first.body)["messages"][1]["content"];
  EXPECT_NE(user.find("Regenerate this scene: EXT. ROAD - NIGHT"), std::string::npos);
  EXPECT_NE(user.find("PREVIOUS SCENE(S) FOR CONTEXT:\n[HEADING] INT. HALL - DAY"), std::string::npos);
  EXPECT_EQ(user.find("NEXT SCENE(S)"), std::string::npos);
  EXPECT_EQ(user.find("EXISTING SCRIPT CONTEXT"), std::string::npos);
  EXPECT_NE(user.find("ADDITIONAL INSTRUCTIONS:\nMore rain."), std::string::npos);
  // The proxy reports success, but the text has no marked line such as [HEADING], so the outcome
  // is EMPTY_REPLY and not FAILED.
  f.http.answer(200, R"({"success":true,"content":"Sorry, I cannot."})");
  EXPECT_EQ(f.outcome->reason, reason::EMPTY_REPLY);
  EXPECT_EQ(f.outcome->sceneTitle, "EXT. ROAD - NIGHT");
  // The index counts from 0, so the second scene is 1 here although its SceneEntity number is 2.
  // Title and index are reported even though the reply was of no use.
  EXPECT_EQ(f.outcome->sceneIndex, 1);
}

}  // namespace
}  // namespace varlune::ai
