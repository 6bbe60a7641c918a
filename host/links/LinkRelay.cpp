/*
 * Carries a link from a later start of the program to the window already open, as one line of text
 * over a Unix stream socket named after the data folder. The sender connects, writes the line and
 * waits for a one-line reply. On the listening side one thread takes connections in turn, checks
 * the peer's user and the link, replies, and then calls the receiver. That thread exists only
 * after listen() has succeeded; the destructor wakes it through a pipe and joins it before closing
 * anything it polls.
 */
#include "host/links/LinkRelay.hpp"

#include "engine/common/Log.hpp"
#include "host/links/AppLinks.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varlune::host {
namespace {

constexpr const char* kPrefix = "[Host]";
// Twice the 8192 bytes appLinkTarget allows, so the longest acceptable link still arrives whole.
constexpr std::size_t kMaxMessage = 16 * 1024;
constexpr int kIoTimeoutMs = 2000;
// The newline ends the reply for readLine, which strips it; handOverLink adds it back before
// comparing.
constexpr const char* kAccepted = "accepted\n";

// Yields 16 hex digits however long the text is, which keeps the socket path short. The same text
// gives the same name in every process, so a later start finds the first window's socket.
std::string fnv1aHex(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

// A folder only this user can enter: the runtime folder the session gives, else one of our own under /tmp.
std::filesystem::path privateFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  const std::filesystem::path folder = "/tmp/varlune-" + std::to_string(getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // mkdir's result is not checked because the folder usually exists already; this test decides
  // instead. lstat does not follow a symbolic link, so a link fails S_ISDIR. Mode 0750 & 077
  // leaves 050 and is refused, 0700 leaves 0.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return {};  // someone else's or a shared folder: no relay rather than a socket others could reach
  }
  return folder;
}

// False for an empty path, which is how linkSocketPath reports that there is no folder, and for
// one that leaves no room for the terminating zero.
bool fillAddress(const std::filesystem::path& socket, sockaddr_un& address) {
  const std::string path = socket.string();
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Bounds each single recv or send: 2000 ms becomes 2 s and 0 µs. A timed-out call returns -1,
// which readLine and writeAll treat as failure. Without it a silent peer would hold the relay's
// only thread, and with it the destructor's join.
void limitWaits(int fd) {
  timeval limit{kIoTimeoutMs / 1000, (kIoTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

int connectTo(const std::filesystem::path& socket) {
  sockaddr_un address{};
  if (!fillAddress(socket, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  limitWaits(fd);
  return fd;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to the first newline (or the end), at most `limit` bytes; nothing when the peer sent more or stalled.
std::optional<std::string> readLine(int fd, std::size_t limit) {
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    // The peer closed without a newline: what came so far, possibly nothing, counts as the line.
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (auto end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
    if (text.size() > limit) return std::nullopt;
  }
}

}  // namespace

std::filesystem::path linkSocketPath(const std::filesystem::path& dataFolder) {
  const std::filesystem::path folder = privateFolder();
  if (folder.empty()) return {};
  std::error_code ignored;
  // Different spellings of one folder, through ".." or a symbolic link, must give the same socket.
  // The folder need not exist yet; on an error the path is hashed as given.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(dataFolder, ignored);
  return folder / ("varlune-links-" + fnv1aHex(canonical.empty() ? dataFolder.string() : canonical.string()) + ".sock");
}

bool handOverLink(const std::filesystem::path& socket, const std::string& link) {
  const int fd = connectTo(socket);
  if (fd < 0) return false;
  const bool sent = writeAll(fd, link + "\n");
  const std::optional<std::string> reply = sent ? readLine(fd, 64) : std::nullopt;
  ::close(fd);
  // A failed send, a timeout and "refused" all end as false. True means the link was accepted, not
  // that the receiver has already run.
  return reply && *reply + "\n" == kAccepted;
}

LinkRelay::~LinkRelay() {
  if (thread_.joinable()) {
    const char stop = 's';
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &stop, 1);
    thread_.join();
  }
  // Set only once listen() has succeeded, so a relay that was turned away does not delete the
  // other window's socket file.
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(socket_.c_str());
  }
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

Status LinkRelay::listen(const std::filesystem::path& socket, Receiver receiver) {
  sockaddr_un address{};
  if (!fillAddress(socket, address)) return Status::failure("no private folder for the link socket");
  // A socket nobody answers on is what a crashed window leaves: replace it. A live one belongs to another window.
  if (const int live = connectTo(socket); live >= 0) {
    ::close(live);
    return Status::failure("another window already listens for links");
  }
  ::unlink(socket.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Status::failure(std::strerror(errno));
  // The umask belongs to the whole process, so it is restored right after bind creates the file.
  const mode_t previous = ::umask(077);  // the socket file itself: this user only
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(previous);
  if (!bound || ::listen(fd, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    const std::string error = std::strerror(errno);
    ::close(fd);
    return Status::failure(error);
  }
  socket_ = socket;
  receiver_ = std::move(receiver);
  listener_ = fd;
  // Started last, because serve() and answer() read the members set above without a lock.
  thread_ = std::thread([this] { serve(); });
  return ok();
}

void LinkRelay::serve() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listener, so a waiting connection cannot delay the stop.
    if (waits[1].revents != 0) return;
    if (waits[0].revents & POLLIN) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      limitWaits(connection);
      answer(connection);
      ::close(connection);
    }
  }
}

void LinkRelay::answer(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
    log::warn(kPrefix, "Refused a link from another user's process");
    return;
  }
  const std::optional<std::string> link = readLine(connection, kMaxMessage);
  const std::optional<std::string> target = link ? appLinkTarget(*link) : std::nullopt;
  if (!target) {
    log::warn(kPrefix, "Refused a link the program does not open");
    writeAll(connection, "refused\n");
    return;
  }
  log::info(kPrefix, "Opening a link handed over by another start");
  // Replying first keeps a slow receiver from running into the sender's timeout. The receiver
  // still runs on this thread, so the next connection waits for it.
  writeAll(connection, kAccepted);
  receiver_(*target);
}

}  // namespace varlune::host
