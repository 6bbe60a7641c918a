// Hands a link to the window already open. The first window listens on a Unix socket in the user's runtime folder
// (one per data folder); a later start with a link connects, sends it and ends, so the sign-in finishes in the window
// the writer has open. Only processes of the same user may hand over a link (checked from the socket's peer
// credentials), and only links `appLinkTarget` accepts are passed on.
#pragma once

#include "engine/common/Result.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace varlune::host {

// The socket of the window that uses `dataFolder`.
std::filesystem::path linkSocketPath(const std::filesystem::path& dataFolder);

// Sends `link` to the window listening on `socket`. True when that window accepted it.
bool handOverLink(const std::filesystem::path& socket, const std::string& link);

class LinkRelay {
 public:
  // Receives the page address of each accepted link, on the relay's own thread.
  using Receiver = std::function<void(std::string target)>;

  LinkRelay() = default;
  ~LinkRelay();  // stops listening and removes the socket
  LinkRelay(const LinkRelay&) = delete;
  LinkRelay& operator=(const LinkRelay&) = delete;

  // Listens on `socket` (a stale one left by a crashed window is replaced; a live one is refused).
  Status listen(const std::filesystem::path& socket, Receiver receiver);

 private:
  void serve();
  void answer(int connection);

  std::filesystem::path socket_;
  Receiver receiver_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace varlune::host
