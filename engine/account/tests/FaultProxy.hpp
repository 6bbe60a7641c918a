// A loopback TCP proxy for tests that puts faults between the program and a real server: pass traffic through,
// hold answers back for a while, swallow requests without answering, refuse connections, answer 503 itself, or cut
// an answer off midway. The mode applies to connections accepted after it is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varlune::testing {

class FaultProxy {
 public:
  enum class Mode { Pass, Delay, Drop, Refuse, ServerError, Cut };

  // Listens on 127.0.0.1 on a free port and forwards to upstreamPort on 127.0.0.1.
  explicit FaultProxy(int upstreamPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Also closes the connections open so far, so that a client's kept-alive connection cannot dodge the new mode.
  void set(Mode mode, int delayMs = 0) {
    delayMs_ = delayMs;
    mode_ = mode;
    ++generation_;
  }
  int connections() const { return connections_; }

 private:
  void acceptLoop();
  void serve(int client, Mode mode, int delayMs);

  int upstreamPort_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<Mode> mode_{Mode::Pass};
  std::atomic<int> delayMs_{0};
  std::atomic<int> connections_{0};
  std::atomic<int> generation_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace varlune::testing
