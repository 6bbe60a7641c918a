// The llm-proxy function of the stand-in: answers from the scripted model when no provider is configured, and,
// against a fake OpenAI-compatible provider, forwarding, provider failures and time-outs, and the provider key's
// secrecy.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cloud/tests/CloudClient.hpp"

namespace varlune::cloud::testing {
namespace {

using nlohmann::json;

// Checks the llm-proxy route in two set-ups, told apart by VARLUNE_LLM_API_URL: without it the
// scripted-model test runs and the LlmProvider tests skip, with it the reverse. The
// malformed-request test runs in both. The variable is read from the test's own environment, so
// the server must have been started with a matching configuration. Prompts are sent as a system
// and a user message, and since the user text comes last, it is what steers the fake provider.
json messages(const std::string& user) {
  return json::array({{{"role", "system"}, {"content", "You are an expert screenplay writer."}},
                      {{"role", "user"}, {"content", user}}});
}

bool providerConfigured() { return !environmentValue("VARLUNE_LLM_API_URL").empty(); }

// The prompt names the allowed characters, one location and a scene count, and the answer is
// checked against each of them.
TEST(LlmProxy, ScriptedModelAnswersScenesInTaggedLines) {
  if (providerConfigured()) GTEST_SKIP() << "a provider is configured; the scripted model is not in use";
  CloudClient client;
  Account account = client.createAccount("writer");
  ASSERT_FALSE(account.id.empty());

  std::string prompt =
      "CHARACTERS IN THIS SCRIPT: NORA, IKE\nLOCATIONS IN THIS SCRIPT: BAKERY\n\nWRITE A SCENE:\n"
      "Write 3 new scenes that continue the story naturally.\n\nRemember: Use [TAG] format for every line.";
  json body = {{"messages", messages(prompt)}, {"temperature", 0.7}, {"maxTokens", 2000}};
  Reply reply = client.post("/functions/v1/llm-proxy", body, account.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.text;
  EXPECT_EQ(reply.body["success"], true);
  std::string content = reply.body["content"];
  std::istringstream lines(content);
  std::string line;
  int headings = 0;
  // Requires a known tag, one space and then visible text, so a blank line or untagged prose
  // inside the answer fails the match.
  static const std::regex tagged(R"(^\[(HEADING|SUBHEADING|ACTION|CHARACTER|DIALOGUE|PAREN|TRANSITION)\] \S.*$)");
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, tagged)) << line;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    if (line.rfind("[HEADING] ", 0) == 0) {
      ++headings;
      EXPECT_NE(line.find("BAKERY"), std::string::npos) << line;
    }
    if (line.rfind("[CHARACTER] ", 0) == 0) {
      EXPECT_TRUE(line == "[CHARACTER] NORA" || line == "[CHARACTER] IKE") << line;
    }
  }
  // Three headings, one for each of the "3 new scenes" that the prompt asks for.
  EXPECT_EQ(headings, 3);
  const json& usage = reply.body["usage"];
  EXPECT_GT(usage["promptTokens"].get<int>(), 0);
  EXPECT_GT(usage["completionTokens"].get<int>(), 0);
  EXPECT_EQ(usage["totalTokens"], usage["promptTokens"].get<int>() + usage["completionTokens"].get<int>());

  // Deterministic, and a regeneration keeps the scene's heading.
  EXPECT_EQ(client.post("/functions/v1/llm-proxy", body, account.accessToken).body["content"], content);
  Reply regenerated = client.post(
      "/functions/v1/llm-proxy",
      {{"messages", messages("Regenerate this scene: EXT. PIER - NIGHT\n\nAVAILABLE CHARACTERS: NORA\n")}},
      account.accessToken);
  ASSERT_EQ(regenerated.status, 200) << regenerated.text;
  // The match must be at position 0, and the newline inside the pattern rules out anything added
  // after the heading.
  EXPECT_EQ(regenerated.body["content"].get<std::string>().rfind("[HEADING] EXT. PIER - NIGHT\n", 0), 0u);
}

// The cases carry a valid token, so each 400 is due to the body. The last request turns this
// round, with a well-formed body and no token, and gets 401.
TEST(LlmProxy, MalformedRequestsAreRefused) {
  CloudClient client;
  Account account = client.createAccount("writer");
  ASSERT_FALSE(account.id.empty());
  struct Case {
    const char* what;
    std::string body;
  };
  Case cases[] = {
      {"not JSON", "hello"},
      {"no messages", R"({"temperature":0.7})"},
      {"empty messages", R"({"messages":[]})"},
      {"message without content", R"({"messages":[{"role":"user"}]})"},
      {"unknown role", R"({"messages":[{"role":"tool","content":"x"}]})"},
      {"temperature out of range", R"({"messages":[{"role":"user","content":"x"}],"temperature":9})"},
      {"maxTokens not whole", R"({"messages":[{"role":"user","content":"x"}],"maxTokens":1.5})"},
  };
  for (const Case& item : cases) {
    Reply reply = client.send("POST", "/functions/v1/llm-proxy", item.body, account.accessToken);
    EXPECT_EQ(reply.status, 400) << item.what << ": " << reply.text;
    EXPECT_EQ(reply.body["success"], false) << item.what;
    EXPECT_TRUE(reply.body["error"].is_string()) << item.what;
  }
  Reply anonymous = client.post("/functions/v1/llm-proxy", {{"messages", messages("x")}});
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.body["error"], "Not authenticated");
}

// GoogleTest builds a new fixture for each test, so every test has its own client and account. A
// skip or a failed assertion in SetUp keeps the test body from running.
class LlmProvider : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!providerConfigured()) GTEST_SKIP() << "no fake provider configured for this run";
    account = client.createAccount("writer");
    ASSERT_FALSE(account.id.empty());
  }
  // The temperature 0.3 and the limit 123 reappear in the echo that the forwarding test compares,
  // so they must change together.
  Reply ask(const std::string& text) {
    return client.post("/functions/v1/llm-proxy",
                       {{"messages", messages(text)}, {"temperature", 0.3}, {"maxTokens", 123}}, account.accessToken);
  }
  CloudClient client;
  Account account;
};

TEST_F(LlmProvider, ForwardsTheRequestAndAnswersTheModelsContent) {
  Reply reply = ask("write something");
  ASSERT_EQ(reply.status, 200) << reply.text;
  EXPECT_EQ(reply.body["success"], true);
  // The fake provider echoes what it received, after checking the key.
  EXPECT_EQ(reply.body["content"], "[ACTION] model=test-model max_tokens=123 temperature=0.3 messages=2");
  EXPECT_EQ(reply.body["usage"], (json{{"promptTokens", 11}, {"completionTokens", 7}, {"totalTokens", 18}}));
}

// An unusable answer from the provider becomes 502 and a missing one 504. The error texts are
// fixed, so nothing the provider wrote is passed on.
TEST_F(LlmProvider, ProviderFailuresAndTimeoutsAreErrorsNeverSuccesses) {
  struct Case {
    const char* trigger;
    int status;
    const char* error;
  };
  Case cases[] = {
      {"provider:fail", 502, "AI provider error (status 500)"},
      {"provider:garbage", 502, "AI provider returned no content"},
      {"provider:empty", 502, "AI provider returned no content"},
      {"provider:slow", 504, "AI provider timed out"},
  };
  std::string key = environmentValue("VARLUNE_LLM_API_KEY");
  // An empty key would be found at position 0 of any text, and the secrecy checks below would fail
  // for the wrong reason.
  ASSERT_FALSE(key.empty());
  for (const Case& item : cases) {
    Reply reply = ask(item.trigger);
    EXPECT_EQ(reply.status, item.status) << item.trigger << ": " << reply.text;
    EXPECT_EQ(reply.body["success"], false) << item.trigger;
    EXPECT_EQ(reply.body["error"], item.error) << item.trigger;
    EXPECT_EQ(reply.text.find(key), std::string::npos) << item.trigger;
  }
  // The provider's failure text quoted the key; neither the answers above nor the stand-in's log carry it.
  std::ifstream log(environmentValue("VARLUNE_CLOUD_STANDIN_LOG"));
  std::stringstream logText;
  logText << log.rdbuf();
  // A log that could not be opened reads as empty and would trivially lack the key, so some
  // content is required first.
  EXPECT_FALSE(logText.str().empty());
  EXPECT_EQ(logText.str().find(key), std::string::npos);
}

}  // namespace
}  // namespace varlune::cloud::testing
