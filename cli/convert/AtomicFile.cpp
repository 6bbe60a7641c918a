#include "cli/convert/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace varlune::cli {

namespace {

std::string systemError() { return std::strerror(errno); }

// What a read asks for at a time once the size the file had when opened is read (it may have grown, or be a pipe).
constexpr std::size_t kReadStep = 64 * 1024;

// The mode a new file gets from the process's umask (which can only be read by setting it).
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Status writeFileAtomically(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Status::failure("cannot create a file in " + folder.string() + ": " + systemError());

  auto abandon = [&](const std::string& message) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Status::failure(message);
  };
  // An existing target keeps its permissions; a new one gets the usual ones, not mkstemp's private 0600.
  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
  if (::fchmod(fd, mode) != 0) return abandon("cannot set the permissions of " + path + ": " + systemError());
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write " + path + ": " + systemError());
    }
    written += static_cast<std::size_t>(count);
  }
  if (::fsync(fd) != 0) return abandon("cannot write " + path + ": " + systemError());
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return Status::failure("cannot write " + path + ": " + systemError());
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string message = "cannot replace " + path + ": " + systemError();
    ::unlink(temporary.c_str());
    return Status::failure(message);
  }
  return ok();
}

// Read in one piece into a string of the file's size: a stream copy through a string buffer would copy it twice.
Result<std::string> readWholeFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Result<std::string>::failure(path + " is a folder");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<std::string>::failure("cannot open " + path + ": " + systemError());
  struct stat status {};
  std::string content;
  if (::fstat(fd, &status) == 0 && status.st_size > 0) content.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() + kReadStep);  // grown, or not a regular file
    const ssize_t count = ::read(fd, content.data() + filled, content.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const std::string message = "cannot read " + path + ": " + systemError();
      ::close(fd);
      return Result<std::string>::failure(message);
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  ::close(fd);
  content.resize(filled);
  return content;
}

}  // namespace varlune::cli
