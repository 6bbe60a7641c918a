// The real server on a free loopback port, with the test interface build and a real engine, driven by an HTTP
// client as a browser would (Host and Origin headers set by hand).
#include "cli/serve/LoopbackServer.hpp"
#include "cli/serve/RequestGuard.hpp"
#include "engine/config/Configuration.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include <unistd.h>

const varlune::host::AssetTable& fixtureAssets();

namespace varlune::cli {
namespace {

const std::string kCall{config::BRIDGE_CALL_PATH};
const std::string kEvents{config::BRIDGE_EVENTS_PATH};

// Each test gets its own engine and server. The server is built from the engine, assets and token,
// so those members are declared before it and destroyed after it.
class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bound = server.bind(0);
    // A failed bind leaves SetUp before the thread starts; TearDown still runs, which is why it
    // asks joinable() first.
    ASSERT_TRUE(bound.success());
    port = *bound;
    origin = "http://127.0.0.1:" + std::to_string(port);
    running = std::thread([this] { server.run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  void TearDown() override {
    // Must come before the join, since the thread ends only when run() returns.
    server.stop();
    if (running.joinable()) running.join();
  }
  httplib::Result call(const std::string& body, httplib::Headers headers) {
    return client->Post(kCall.c_str(), headers, body, "application/json");
  }
  httplib::Headers authorized() { return {{"Authorization", "Bearer " + token}, {"Origin", origin}}; }

  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("varlune-serve-test-" + std::to_string(::getpid()));
  bridge::Engine engine{data};
  host::AssetStore assets{fixtureAssets(), host::SecurityPolicy::configured()};
  std::string token = newToken();
  LoopbackServer server{engine, assets, token};
  int port = 0;
  std::string origin;
  std::thread running;
  std::unique_ptr<httplib::Client> client;
  // Written by the thread reading the stream and read by the emitting thread, hence atomic.
  std::atomic<bool> done{false};
};

TEST_F(LoopbackServerTest, ServesTheAssetsWithTheirPolicyAndPrintsAnAddressWithTheToken) {
  // A route of the interface rather than a file name: it still has to answer with the HTML page.
  auto page = client->Get("/auth/callback/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<title>Varlune</title>"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), host::SecurityPolicy::configured().header());
  // The query must not disturb the lookup or the content type, and the policy header goes with the
  // page but not with a script.
  auto script = client->Get("/assets/app.js?v=2");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_FALSE(script->has_header("Content-Security-Policy"));
  EXPECT_EQ(server.address(), origin + "/#token=" + token);
}

TEST_F(LoopbackServerTest, AnswersACallThatCarriesTheToken) {
  auto answer = call(R"({"id": 1, "method": "engine.version"})", authorized());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  auto json = bridge::Json::parse(answer->body);
  EXPECT_EQ(json["id"], 1);
  // Tied to the engine's version: a new version has to be entered here and in the refusal test
  // below, whose search for it would otherwise pass without proving anything.
  EXPECT_EQ(json["result"]["version"], "1.0.9");
  // Without an Origin header (a script on this machine with the token) the call is answered as well.
  answer = call(R"({"id": 2, "method": "engine.nothing"})", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(answer);
  // This error comes from the engine, so it shows that the request got past the checks without an
  // Origin.
  EXPECT_EQ(bridge::Json::parse(answer->body)["error"]["code"], "unknown_method");
}

TEST_F(LoopbackServerTest, RefusesCallsWithoutTheTokenFromForeignOriginsOrUnderAnotherHost) {
  const std::string body = R"({"id": 1, "method": "engine.version"})";
  struct Case {
    std::string name;
    httplib::Headers headers;
    int status;
  };
  std::string wrong = token;
  // Changes only the last digit and keeps the length, so the comparison of the bytes has to refuse
  // it, not the size check.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  // A missing or wrong token gives 401, a wrong origin or host 403. The rebound host case sends
  // the right token and no Origin, so only its Host can be the reason for the refusal.
  for (const Case& c : std::vector<Case>{
           {"no token", {{"Origin", origin}}, 401},
           {"wrong token", {{"Authorization", "Bearer " + wrong}, {"Origin", origin}}, 401},
           {"token as a query is not enough", {{"Origin", origin}}, 401},
           {"foreign origin", {{"Authorization", "Bearer " + token}, {"Origin", "https://evil.example"}}, 403},
           {"other port", {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:1"}}, 403},
           {"null origin", {{"Authorization", "Bearer " + token}, {"Origin", "null"}}, 403},
           {"rebound host", {{"Authorization", "Bearer " + token}, {"Host", "evil.example:" + std::to_string(port)}},
            403},
       }) {
    // The case is picked by its name, so renaming it in the table alone would drop the query and
    // merely repeat "no token".
    auto path = c.name == "token as a query is not enough" ? kCall + "?token=" + token : kCall;
    auto answer = client->Post(path.c_str(), c.headers, body, "application/json");
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    // The version would appear only if the engine had answered, so a refusal must not carry the
    // result along.
    EXPECT_EQ(answer->body.find("1.0.9"), std::string::npos) << c.name;
  }
  // Assets need no token, yet the Host check covers them too.
  auto page = client->Get("/", {{"Host", "attacker.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

TEST_F(LoopbackServerTest, StreamsEngineEventsToAHolderOfTheToken) {
  // The event stream takes its token from the query, which the call path refuses.
  auto refused = client->Get((kEvents + "?token=nope").c_str());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);

  std::string received;
  // An event sent before the stream subscribes may be missed, so one emit is not enough. The 200
  // rounds with 10 ms pauses keep trying for at least two seconds, then end even if nothing was
  // received.
  std::thread emitter([this] {
    // Emit until the stream has subscribed and seen one event.
    for (int i = 0; i < 200; ++i) {
      // Emits on the engine's own loop and waits for it, so rounds do not pile up.
      engine.loop().runAndWait([this] { engine.events().emit("sync.status", {{"state", "idle"}}); });
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done) return;
    }
  });
  httplib::Client streamClient("127.0.0.1", port);
  streamClient.Get((kEvents + "?token=" + token).c_str(), [&](const char* data, size_t length) {
    received.append(data, length);
    // Data can arrive in pieces, so the search runs over everything received so far: an event is
    // complete once a blank line follows "data: ".
    const bool haveEvent = received.find("\n\n", received.find("data: ")) != std::string::npos &&
                           received.find("data: ") != std::string::npos;
    if (haveEvent) done = true;
    // Returning false makes the client drop the stream, which lets Get return.
    return !haveEvent;
  });
  emitter.join();
  EXPECT_NE(received.find(R"(data: {"event":"sync.status","data":{"state":"idle"}})"), std::string::npos)
      << received;
}

TEST(RequestGuardTest, ChecksHostsOriginsAndTokens) {
  EXPECT_TRUE(hostAllowed("127.0.0.1:8080", 8080));
  EXPECT_TRUE(hostAllowed("localhost:8080", 8080));
  EXPECT_FALSE(hostAllowed("127.0.0.1:8081", 8080));
  // The port is required, even when the address is right.
  EXPECT_FALSE(hostAllowed("127.0.0.1", 8080));
  EXPECT_FALSE(hostAllowed("varlune.example:8080", 8080));
  EXPECT_TRUE(originAllowed(std::nullopt, 8080));
  EXPECT_TRUE(originAllowed("http://localhost:8080", 8080));
  EXPECT_FALSE(originAllowed("https://127.0.0.1:8080", 8080));
  // An empty Origin is present and wrong, unlike an absent one.
  EXPECT_FALSE(originAllowed("", 8080));
  EXPECT_TRUE(tokenMatches("abc", "abc"));
  EXPECT_FALSE(tokenMatches("abd", "abc"));
  EXPECT_FALSE(tokenMatches("", ""));
  EXPECT_EQ(newToken().size(), 64u);
  EXPECT_NE(newToken(), newToken());
  EXPECT_EQ(bearerToken("Bearer xyz").value_or(""), "xyz");
  EXPECT_FALSE(bearerToken("Basic xyz"));
}

}  // namespace
}  // namespace varlune::cli
