/*
 * Checks which links are accepted, how they travel between two ends of a real Unix socket, and how
 * the socket's path is chosen. The relay tests play both roles in one process: the test thread
 * hands links over while the relay's own thread receives them. Accepted targets land in a list
 * guarded by a mutex, and the tests wait on a condition variable before reading it. Each relay
 * test works in its own temporary folder.
 */
#include "host/links/AppLinks.hpp"
#include "host/links/LinkRelay.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace varlune::host {
namespace {

// The refused cases each break one rule: "callbackx" and "callback/.." share the prefix but do not
// end the path there, a space and a newline are not printable link text, and 9000 letters exceed
// the 8192-byte limit.
TEST(AppLinks, OpensOnlyTheAccountCallbackWithItsQueryAndFragment) {
  const std::string origin = appLinkOrigin();
  EXPECT_EQ(origin, "varlune://app");
  struct Case {
    std::string link;
    std::optional<std::string> target;
  } cases[] = {
      {origin + "/auth/callback?token=ab&type=signup#access_token=x&refresh_token=y",
       "/auth/callback?token=ab&type=signup#access_token=x&refresh_token=y"},
      {origin + "/auth/callback", "/auth/callback"},
      {origin + "/auth/callback#error=access_denied", "/auth/callback#error=access_denied"},
      {origin + "/auth/callbackx", std::nullopt},
      {origin + "/auth/callback/../settings", std::nullopt},
      {origin + "/settings", std::nullopt},
      {"varlune://evil/auth/callback", std::nullopt},
      {"https://example.com/auth/callback", std::nullopt},
      {origin + "/auth/callback?a=b c", std::nullopt},
      {origin + "/auth/callback?a=\nb", std::nullopt},
      {origin + "/auth/callback?" + std::string(9000, 'a'), std::nullopt},
  };
  for (const Case& each : cases) EXPECT_EQ(appLinkTarget(each.link), each.target) << each.link;
}

class LinkRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/varlune-links-test.XXXXXX";
    folder_ = mkdtemp(pattern);
    socket_ = folder_ / "links.sock";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::vector<std::string> waitForTargets(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate also covers a target that arrived before the wait began. After 5 seconds the
    // list is returned as it stands, so a missing link fails the comparison instead of hanging the
    // test.
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return targets_.size() >= count; });
    return targets_;
  }
  LinkRelay::Receiver receiver() {
    return [this](std::string target) {
      std::lock_guard lock(mutex_);
      targets_.push_back(std::move(target));
      changed_.notify_all();
    };
  }

  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> targets_;
};

TEST_F(LinkRelayTest, HandsACallbackLinkToTheOpenWindowAndRefusesOthers) {
  EXPECT_FALSE(handOverLink(socket_, appLinkOrigin() + "/auth/callback?x=1")) << "no window listens yet";
  LinkRelay relay;
  ASSERT_TRUE(relay.listen(socket_, receiver()).success());
  EXPECT_FALSE(handOverLink(socket_, appLinkOrigin() + "/settings"));
  EXPECT_TRUE(handOverLink(socket_, appLinkOrigin() + "/auth/callback?x=1#y=2"));
  // The relay replies before it calls the receiver, so the hand-over can return before the target
  // is stored. The exact list also shows that "/settings" never reached the receiver.
  EXPECT_EQ(waitForTargets(1), std::vector<std::string>{"/auth/callback?x=1#y=2"});

  LinkRelay second;
  EXPECT_FALSE(second.listen(socket_, receiver()).success()) << "a live socket belongs to the first window";
}

TEST_F(LinkRelayTest, ReplacesTheSocketACrashedWindowLeftAndRemovesItsOwnAtTheEnd) {
  {
    // A bound socket that nobody accepts on any more: what a killed window leaves behind.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file and closing the descriptor does not remove it, so later
    // connects find a file but no listener.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  ASSERT_TRUE(std::filesystem::exists(socket_));
  {
    // The inner scope runs the relay's destructor before the check below that the file is gone.
    LinkRelay relay;
    ASSERT_TRUE(relay.listen(socket_, receiver()).success());
    EXPECT_TRUE(handOverLink(socket_, appLinkOrigin() + "/auth/callback"));
    EXPECT_EQ(waitForTargets(1).size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST(LinkSocketPath, IsOnePerDataFolderInsideThePrivateFolder) {
  // These folders need not exist, since the path is resolved only as far as it can be.
  const auto first = linkSocketPath("/home/writer/a");
  const auto second = linkSocketPath("/home/writer/b");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(first, linkSocketPath("/home/writer/a"));
  // Strictly less, because the terminating zero has to fit as well.
  EXPECT_LT(first.string().size(), sizeof(sockaddr_un::sun_path));
}

}  // namespace
}  // namespace varlune::host
