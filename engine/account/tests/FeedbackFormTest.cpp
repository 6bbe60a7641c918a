// The feedback form's sending side: where a submission goes, what it carries, and how each failure of the outside
// services reaches the page. The transport is scripted here; the browser test posts through the real one to the
// stand-in's form endpoint.
#include "engine/account/FeedbackForm.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

namespace varlune::account {
namespace {

// Requests wait in a queue until the test answers them, so a test decides when each callback runs
// and can look at the state in between. No network or thread is involved: the form's reaction to
// an answer has finished by the time answer() returns.
struct ScriptedTransport : HttpTransport {
  std::deque<std::pair<HttpRequest, Done>> pending;
  void send(HttpRequest request, Done done) override { pending.emplace_back(std::move(request), std::move(done)); }
  // Answers the oldest request and returns it for inspection. It is popped before its callback
  // runs, because the callback may send a follow-up request, and pending then holds only what is
  // still unanswered. The queue must not be empty: front() on an empty deque is undefined.
  HttpRequest answer(HttpResponse response) {
    auto [request, done] = std::move(pending.front());
    pending.pop_front();
    done(std::move(response));
    return request;
  }
};

// An answer that arrived, whatever its code: 422 and 500 are built here too. Cases where nothing
// arrived are written out with a false first flag and code 0.
HttpResponse status(int code, std::string body = "{}") { return HttpResponse{true, false, code, std::move(body), {}, 3}; }

// The space and the slash in the id are there to be encoded; a raw slash would add a path segment.
// With no spam key, the first request is the form post itself.
const FeedbackSettings kForm{"https://forms.example/f", "form id/1", "", ""};
const FeedbackSettings kGuardedForm{"https://forms.example/f", "abc", "public-key", "https://guard.example/token"};

// ordered_json keeps insertion order. Plain json sorts its keys and would put email first, which
// the exact body comparison would reject.
nlohmann::ordered_json report() {
  nlohmann::ordered_json body;
  body["feedbackType"] = "Bug Report";
  body["message"] = "The caret jumps after Enter";
  body["email"] = "writer@example.com";
  return body;
}

TEST(FeedbackForm, PostsTheFieldsInTheirOrderToTheEncodedFormAddress) {
  ScriptedTransport http;
  FeedbackForm form(kForm, http);
  std::optional<nlohmann::ordered_json> outcome;
  form.submit(report(), [&](nlohmann::ordered_json result) { outcome = std::move(result); });
  ASSERT_EQ(http.pending.size(), 1u);
  const HttpRequest sent = http.answer(status(200));
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url, "https://forms.example/f/form%20id%2F1");
  // Comparing the whole text also shows that no _botpoison field is added when there is no spam
  // guard.
  EXPECT_EQ(sent.body, R"({"feedbackType":"Bug Report","message":"The caret jumps after Enter","email":"writer@example.com"})");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (nlohmann::ordered_json{{"success", true}}));
}

TEST(FeedbackForm, EachFailureOfTheServiceIsAFailedSubmission) {
  struct Case {
    const char* what;
    HttpResponse response;
    const char* error;
  };
  // An answer with a failing code is reported by its number, not by its body ("bad form" never
  // shows). Without an answer, the timeout flag separates "timed out" from "network", and the
  // transport's own message is not passed on.
  const Case cases[] = {
      {"refused", status(422, R"({"error":"bad form"})"), "status 422"},
      {"server error", status(500, "oops"), "status 500"},
      {"timed out", HttpResponse{false, true, 0, {}, "Timeout was reached", 15000}, "timed out"},
      {"no connection", HttpResponse{false, false, 0, {}, "Could not resolve host", 1}, "network"},
  };
  for (const Case& c : cases) {
    ScriptedTransport http;
    FeedbackForm form(kForm, http);
    std::optional<nlohmann::ordered_json> outcome;
    form.submit(report(), [&](nlohmann::ordered_json result) { outcome = std::move(result); });
    http.answer(c.response);
    ASSERT_TRUE(outcome.has_value()) << c.what;
    EXPECT_EQ((*outcome)["success"], false) << c.what;
    EXPECT_EQ((*outcome)["error"], c.error) << c.what;
  }
}

TEST(FeedbackForm, ASpamGuardTokenIsObtainedFirstAndSentWithTheFields) {
  ScriptedTransport http;
  FeedbackForm form(kGuardedForm, http);
  std::optional<nlohmann::ordered_json> outcome;
  form.submit(report(), [&](nlohmann::ordered_json result) { outcome = std::move(result); });
  // Answering the token request makes the form queue its post within this call, which is what the
  // second answer() below picks up.
  const HttpRequest tokenRequest = http.answer(status(200, R"({"token":"tok-123"})"));
  EXPECT_EQ(tokenRequest.url, "https://guard.example/token");
  EXPECT_EQ(nlohmann::json::parse(tokenRequest.body), (nlohmann::json{{"publicKey", "public-key"}}));
  EXPECT_FALSE(outcome.has_value()) << "nothing is reported before the form itself has answered";
  const HttpRequest post = http.answer(status(201));
  EXPECT_EQ(post.url, "https://forms.example/f/abc");
  EXPECT_EQ(nlohmann::json::parse(post.body)["_botpoison"], "tok-123");
  EXPECT_EQ(nlohmann::json::parse(post.body)["message"], "The caret jumps after Enter");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ((*outcome)["success"], true);
}

TEST(FeedbackForm, WithoutATokenNothingIsPosted) {
  // Four ways to end up without a token: a 200 lacking the field, a refusal, a 200 that is not
  // JSON, and no answer at all.
  for (const HttpResponse& refusal : {status(200, R"({"no":"token"})"), status(403), status(200, "not json"),
                                      HttpResponse{false, true, 0, {}, "Timeout was reached", 15000}}) {
    ScriptedTransport http;
    FeedbackForm form(kGuardedForm, http);
    std::optional<nlohmann::ordered_json> outcome;
    form.submit(report(), [&](nlohmann::ordered_json result) { outcome = std::move(result); });
    http.answer(refusal);
    // The token request has already been popped, so anything left here would be a form post sent
    // without its token.
    EXPECT_TRUE(http.pending.empty()) << refusal.body;
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["error"], "No spam-protection token");
  }
}

TEST(FeedbackForm, AnUnconfiguredFormSendsNothing) {
  // Nothing set, an address without a form id, and a spam key without a token address. The last
  // must not fall back to posting unguarded.
  for (const FeedbackSettings& settings :
       {FeedbackSettings{}, FeedbackSettings{"https://forms.example/f", "", "", ""},
        FeedbackSettings{"https://forms.example/f", "abc", "public-key", ""}}) {
    ScriptedTransport http;
    FeedbackForm form(settings, http);
    std::optional<nlohmann::ordered_json> outcome;
    form.submit(report(), [&](nlohmann::ordered_json result) { outcome = std::move(result); });
    EXPECT_TRUE(http.pending.empty());
    // No answer is ever given here, so the outcome must have been reported during submit() itself.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["success"], false);
  }
}

class FeedbackSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the fixture's folders apart when its tests run at the same time in
    // separate processes.
    folder_ = std::filesystem::temp_directory_path() /
              ("varlune-feedback-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // Variables win over the file, so one set in the shell running the tests would change the
    // results.
    for (const char* name : kVariables) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // settings are loaded. Each call replaces the earlier contents.
  void writeSettings(const std::string& text) { std::ofstream(folder_ / "settings.json") << text; }

  static constexpr const char* kVariables[] = {"VARLUNE_FEEDBACK_ENDPOINT", "VARLUNE_FEEDBACK_FORM_ID",
                                               "VARLUNE_FEEDBACK_SPAM_KEY", "VARLUNE_FEEDBACK_SPAM_ENDPOINT"};
  std::filesystem::path folder_;
};

TEST_F(FeedbackSettingsTest, TheEnvironmentWinsOverTheSettingsFile) {
  writeSettings(R"({"feedbackEndpoint": "https://file.example/f/", "feedbackFormId": "from-file",
                    "feedbackSpamKey": "file-key"})");
  // Only the id is overridden: the address and the key must still come from the file, so the
  // sources are merged field by field.
  setenv("VARLUNE_FEEDBACK_FORM_ID", "from-env", 1);
  const FeedbackSettings settings = loadFeedbackSettings(folder_);
  EXPECT_EQ(settings.endpoint, "https://file.example/f") << "a trailing slash is dropped";
  EXPECT_EQ(settings.formId, "from-env");
  EXPECT_EQ(settings.spamKey, "file-key");
  EXPECT_TRUE(settings.configured());
}

TEST_F(FeedbackSettingsTest, AnAddressThatIsNotAWebAddressOrABrokenFileLeavesTheFormUnconfigured) {
  // The form id is valid, so only the address's scheme can leave the form unconfigured.
  writeSettings(R"({"feedbackEndpoint": "file:///etc/passwd", "feedbackFormId": "abc"})");
  EXPECT_FALSE(loadFeedbackSettings(folder_).configured());
  writeSettings("{not json");
  EXPECT_FALSE(loadFeedbackSettings(folder_).configured());
  std::filesystem::remove(folder_ / "settings.json");
  EXPECT_FALSE(loadFeedbackSettings(folder_).configured());
}

}  // namespace
}  // namespace varlune::account
