/*
 * Listens on a loopback port and passes each connection on to a local upstream server, or spoils
 * it in a chosen way, so that a client can be tested against network faults. One thread accepts
 * connections and gives each that is not refused a worker thread of its own, with the mode and
 * delay in force at that moment. The workers wait in short steps and watch a shared stop flag. The
 * destructor sets that flag, wakes the acceptor through a pipe and joins all threads before it
 * closes the shared descriptors.
 */
#include "engine/account/tests/FaultProxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace varlune::testing {
namespace {

// A send may take only part of the data, so this loops until everything is handed over.
// MSG_NOSIGNAL turns a write to a closed peer into a false result; without it SIGPIPE could end
// the whole test process.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads until the end of the request's headers (or the peer goes away); the body does not matter to the faults.
void readRequestHead(int fd, const std::atomic<bool>& stopping) {
  std::string seen;
  char buffer[4096];
  // The search runs over everything received so far, so a blank line split between two reads is
  // still found. The 100 ms poll lets the loop notice a stop while the client is silent.
  while (!stopping && seen.find("\r\n\r\n") == std::string::npos) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

FaultProxy::FaultProxy(int upstreamPort) : upstreamPort_(upstreamPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which is read back below once the socket is bound.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
    throw std::runtime_error("fault proxy: cannot listen on loopback");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (::pipe(wake_) != 0) throw std::runtime_error("fault proxy: pipe");
  // The thread starts last because its loop uses the listener and the pipe at once.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultProxy::~FaultProxy() {
  // The order matters: the flag is set before the wake-up byte, so the woken loop sees it and
  // ends. The acceptor is joined before the workers, so none can be added while they are being
  // joined.
  stopping_ = true;
  (void)!::write(wake_[1], "x", 1);
  acceptor_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& worker : workers_) worker.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void FaultProxy::acceptLoop() {
  while (!stopping_) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // This poll has no time limit, so the pipe is what ends it on shutdown. The byte is not read;
    // the loop condition then stops the thread.
    if (::poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN)) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    ++connections_;
    // Copies are taken at accept time, so a later change of mode affects new connections and
    // leaves running ones as they are.
    const Mode mode = mode_;
    const int delayMs = delayMs_;
    if (mode == Mode::Refuse) {
      linger reset{1, 0};  // close with a reset, as a stopped server's port would answer
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(client);
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker closes the client socket after serving, so every return in the serving code ends
    // the connection. Finished threads stay in the list until the destructor joins them.
    workers_.emplace_back([this, client, mode, delayMs] {
      serve(client, mode, delayMs);
      ::close(client);
    });
  }
}

void FaultProxy::serve(int client, Mode mode, int delayMs) {
  if (mode == Mode::Drop) {
    // Read and never answer, until the client gives up or the proxy stops.
    char buffer[4096];
    while (!stopping_) {
      pollfd wait{client, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      if (::recv(client, buffer, sizeof buffer, 0) <= 0) return;
    }
    return;
  }
  if (mode == Mode::ServerError) {
    readRequestHead(client, stopping_);
    // The stated length must match the body, which is exactly 33 bytes, or the client would wait
    // for more or cut the JSON short.
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 33\r\n"
        "Connection: close\r\n\r\n{\"message\":\"Service Unavailable\"}";
    writeAll(client, answer.data(), answer.size());
    return;
  }
  if (mode == Mode::Cut) {
    readRequestHead(client, stopping_);
    // The header promises 400 bytes but only 19 follow before the connection closes, so the client
    // sees a success status with a body broken off inside a token.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"access_token\":\"ab";
    writeAll(client, answer.data(), answer.size());
    return;
  }

  const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(upstreamPort_));
  if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(upstream);
    return;
  }
  bool answerStarted = false;
  char buffer[16384];
  // A relay remembers the generation it began in; once the shared number changes, the loop ends at
  // its next check, about 100 ms later at most when idle.
  const int generation = generation_;
  while (!stopping_ && generation == generation_) {
    pollfd waits[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (::poll(waits, 2, 100) <= 0) continue;
    // A hang-up is handled like data: the read then returns what is left or zero, and zero ends
    // the relay.
    if (waits[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0 || !writeAll(upstream, buffer, static_cast<std::size_t>(got))) break;
      answerStarted = false;  // a new request: its answer is held back too
    }
    if (waits[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t got = ::recv(upstream, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      // Only the first piece of an answer waits. With a delay of 500 ms, an answer arriving in
      // three reads is held once for 500 ms, not three times.
      if (mode == Mode::Delay && !answerStarted) {
        // Hold the answer back, in small steps so that stopping the proxy is never held up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      answerStarted = true;
      if (!writeAll(client, buffer, static_cast<std::size_t>(got))) break;
    }
  }
  ::close(upstream);
}

}  // namespace varlune::testing
