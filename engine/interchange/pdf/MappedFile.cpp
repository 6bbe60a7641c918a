/*
 * Opens, measures and maps a file, turning each failed step into a Result with a reason, and
 * unmaps it when the last shared owner lets go.
 */
#include "engine/interchange/pdf/MappedFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varlune::interchange::pdf {

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::string& path) {
  using R = Result<std::shared_ptr<const MappedFile>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size <= 0) {
    // Asks again to tell a failed query from an empty file; a mapping of length zero is not
    // possible.
    const std::string reason = ::fstat(fd, &status) != 0 ? std::strerror(errno) : "empty file";
    ::close(fd);
    return R::failure(reason);
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved at once, because close may overwrite errno.
  const int mapError = errno;
  ::close(fd);  // the mapping keeps the file open
  if (data == MAP_FAILED) return R::failure(std::strerror(mapError));
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile() { ::munmap(data_, size_); }

}  // namespace varlune::interchange::pdf
