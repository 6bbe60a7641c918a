// Puts a backup file on disk so that it is either whole or absent: the bytes go to a temporary file in the target
// folder, which is synced and then given its name without ever replacing an existing file (a taken name gets a
// number: name-1.varlune, name-2.varlune, ...), and the folder is synced so that the name survives a crash too.
// Success is reported only once all of that has happened; on any failure the temporary file is removed.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/backup/BackupWriter.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace varlune::store::backup {

class AtomicFile : public ByteSink {
 public:
  // Creates the temporary file in folder (which must exist).
  static Result<std::unique_ptr<AtomicFile>> create(const std::filesystem::path& folder, std::string fileName);
  ~AtomicFile() override;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  Status write(std::string_view bytes) override;
  // Syncs and names the file; returns its final path.
  Result<std::filesystem::path> commit();

 private:
  AtomicFile(std::filesystem::path folder, std::string fileName, std::filesystem::path temporary, int descriptor);
  void discard();

  std::filesystem::path folder_;
  std::string fileName_;
  std::filesystem::path temporary_;
  int descriptor_;
};

// The writer's Downloads folder: $XDG_DOWNLOAD_DIR, else the one named in the user's user-dirs.dirs, else
// ~/Downloads. Created when missing.
Result<std::filesystem::path> downloadsFolder();

// Bytes kept in memory, for a file the interface offers as a download.
class MemorySink : public ByteSink {
 public:
  Status write(std::string_view bytes) override {
    bytes_ += bytes;
    return ok();
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace varlune::store::backup
