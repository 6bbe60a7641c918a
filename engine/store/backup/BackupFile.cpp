/*
 * Writes a backup under a hidden temporary name and gives it its real name only when the bytes are
 * on disk. An AtomicFile is created, written to any number of times and committed once; after
 * that, or after a failed sync, close or naming, further writes and commits are refused.
 * Destroying it without a commit removes the temporary file. The descriptor and the temporary path
 * record what is still to be cleaned up, and discard works from those two. The folder to write in
 * can come from downloadsFolder, which looks at the environment and the user's settings.
 */
#include "engine/store/backup/BackupFile.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace varlune::store::backup {
namespace {

std::string systemError(std::string_view what, int code) { return fmt::format("{}: {}", what, std::strerror(code)); }

// Gives temporary the name target unless target exists. False with errno EEXIST when it does.
bool nameWithoutReplacing(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  // The kernel checks and renames in one step, so a file that appears at the last moment is not
  // overwritten, as it could be with a separate existence test.
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails on an existing name just the same.
  if (link(temporary.c_str(), target.c_str()) != 0) return false;
  // After the link both names lead to the same file, so dropping the temporary one loses no data.
  unlink(temporary.c_str());
  return true;
}

// Number 0 keeps the name as it is. Otherwise the number goes before the last extension:
// "a.b.varlune" with 2 becomes "a.b-2.varlune".
std::string numberedName(const std::string& fileName, int number) {
  if (number == 0) return fileName;
  const std::filesystem::path name(fileName);
  return fmt::format("{}-{}{}", name.stem().string(), number, name.extension().string());
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path folder, std::string fileName, std::filesystem::path temporary,
                       int descriptor)
    : folder_(std::move(folder)), fileName_(std::move(fileName)), temporary_(std::move(temporary)),
      descriptor_(descriptor) {}

Result<std::unique_ptr<AtomicFile>> AtomicFile::create(const std::filesystem::path& folder, std::string fileName) {
  // The temporary file sits in the target folder because neither a rename nor a hard link can
  // cross file systems. mkostemp replaces the X characters in place, so pattern holds the real
  // path afterwards.
  std::string pattern = (folder / ("." + fileName + ".partial-XXXXXX")).string();
  const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    return Result<std::unique_ptr<AtomicFile>>::failure(
        systemError("Cannot create a file in " + folder.string(), errno));
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<AtomicFile>(new AtomicFile(folder, std::move(fileName), pattern, descriptor));
}

AtomicFile::~AtomicFile() { discard(); }

// Both members are reset, so a second call, such as the destructor's after a failed commit, does
// nothing.
void AtomicFile::discard() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

Status AtomicFile::write(std::string_view bytes) {
  if (descriptor_ < 0) return Status::failure("The backup file is closed");
  // One write call may take only part of the bytes; the loop goes on with the rest and repeats a
  // call that a signal interrupted.
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::failure(systemError("Cannot write the backup file", errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok();
}

Result<std::filesystem::path> AtomicFile::commit() {
  if (descriptor_ < 0) return Result<std::filesystem::path>::failure("The backup file is closed");
  // The bytes must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (fsync(descriptor_) != 0) {
    // Saved first, because the close and unlink in discard can change errno.
    const int code = errno;
    discard();
    return Result<std::filesystem::path>::failure(systemError("Cannot save the backup file", code));
  }
  if (close(descriptor_) != 0) {
    const int code = errno;
    // Linux releases the descriptor even when close fails. Closing it again in discard could hit a
    // file that another thread has just opened.
    descriptor_ = -1;
    discard();
    return Result<std::filesystem::path>::failure(systemError("Cannot save the backup file", code));
  }
  descriptor_ = -1;
  // Tries the plain name, then the numbers 1 to 999; only a taken name moves on to the next.
  for (int number = 0; number < 1000; ++number) {
    const std::filesystem::path target = folder_ / numberedName(fileName_, number);
    if (nameWithoutReplacing(temporary_, target)) {
      // The temporary name is gone; clearing it keeps the destructor from unlinking that path.
      temporary_.clear();
      // The new name lives in the folder: sync it too.
      const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        const int synced = fsync(folder);
        const int code = errno;
        close(folder);
        if (synced != 0) return Result<std::filesystem::path>::failure(systemError("Cannot save the backup file", code));
      }
      return target;
    }
    if (errno != EEXIST) {
      const int code = errno;
      discard();
      return Result<std::filesystem::path>::failure(systemError("Cannot name the backup file", code));
    }
  }
  discard();
  return Result<std::filesystem::path>::failure("Cannot name the backup file: every name is taken");
}

Result<std::filesystem::path> downloadsFolder() {
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (const char* explicitFolder = std::getenv("XDG_DOWNLOAD_DIR"); explicitFolder != nullptr && *explicitFolder) {
    folder = explicitFolder;
  } else if (home != nullptr && *home) {
    folder = std::filesystem::path(home) / "Downloads";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path dirs = (config != nullptr && *config ? std::filesystem::path(config)
                                                                      : std::filesystem::path(home) / ".config") /
                                       "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
    while (std::getline(in, line)) {
      // Comments and other folders' entries are passed over. With HOME=/h, the line
      // XDG_DOWNLOAD_DIR="$HOME/In" gives /h/In. A value that is not absolute is ignored, and the
      // last usable line wins.
      if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
      std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
      if (value.starts_with("$HOME")) value = std::string(home) + value.substr(5);
      if (!value.empty() && value.front() == '/') folder = value;
    }
  } else {
    return Result<std::filesystem::path>::failure("No Downloads folder: HOME is not set");
  }
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return Result<std::filesystem::path>::failure("Cannot create the Downloads folder " + folder.string() + ": " +
                                                  error.message());
  }
  return folder;
}

}  // namespace varlune::store::backup
