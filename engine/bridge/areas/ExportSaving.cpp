/*
 * Writes exported bytes to disk and returns the path they ended up at. saveExport picks the folder
 * and checks a chosen path; a new file goes through writeInto, while an existing one goes through
 * replace, which calls writeInto for a temporary neighbour and then renames it. Failures come back
 * as a Result with a text for the writer.
 */
#include "engine/bridge/areas/ExportSaving.hpp"

#include "engine/store/backup/BackupFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varlune::bridge {
namespace {

using store::backup::AtomicFile;

// Callers must use the returned path and not rebuild it from `name`: in Downloads, "Night
// Shift.pdf" may become "Night Shift-1.pdf".
Result<std::filesystem::path> writeInto(const std::filesystem::path& folder, const std::string& name,
                                        std::string_view bytes) {
  auto file = AtomicFile::create(folder, name);
  if (!file) return Result<std::filesystem::path>::failure(file.error());
  if (Status written = (*file)->write(bytes); !written) return Result<std::filesystem::path>::failure(written.error());
  return (*file)->commit();
}

Status syncFolder(const std::filesystem::path& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return ok();
  const int synced = fsync(descriptor);
  // Taken before close(), which may itself change errno.
  const int code = errno;
  close(descriptor);
  if (synced != 0) return Status::failure(std::string("Cannot save the file: ") + std::strerror(code));
  return ok();
}

// The chosen file exists and the writer agreed to replace it: the new bytes are written whole beside it first and
// then take its name in one rename, so a failure leaves the old file as it was.
Result<std::filesystem::path> replace(const std::filesystem::path& chosen, std::string_view bytes) {
  // The temporary file sits in the same folder because a rename cannot cross file systems:
  // "/a/Night Shift.pdf" is first written as "/a/.Night Shift.pdf.partial".
  auto written = writeInto(chosen.parent_path(), "." + chosen.filename().string() + ".partial", bytes);
  if (!written) return written;
  std::error_code error;
  std::filesystem::rename(*written, chosen, error);
  if (error) {
    std::filesystem::remove(*written, error);
    return Result<std::filesystem::path>::failure("Cannot replace " + chosen.string() + ": " + error.message());
  }
  // The rename changes the folder's entries, not the file's bytes, so the folder needs a sync of
  // its own.
  if (Status synced = syncFolder(chosen.parent_path()); !synced) {
    return Result<std::filesystem::path>::failure(synced.error());
  }
  return chosen;
}

}  // namespace

Result<std::filesystem::path> saveExport(std::string_view target, const std::string& chosenPath,
                                         const std::string& fileName, std::string_view bytes) {
  if (target == "downloads") {
    auto downloads = store::backup::downloadsFolder();
    if (!downloads) return Result<std::filesystem::path>::failure(downloads.error());
    return writeInto(*downloads, fileName, bytes);
  }
  if (target != "path") return Result<std::filesystem::path>::failure("Unknown export target: " + std::string(target));
  const std::filesystem::path chosen(chosenPath);
  std::error_code error;
  // A path ending in a slash, such as "/a/b/", has an empty file name and is refused here, as is
  // an empty path, which is not absolute. The error_code overload makes a failed lookup count as
  // "no folder" without throwing.
  if (!chosen.is_absolute() || chosen.filename().empty() || !std::filesystem::is_directory(chosen.parent_path(), error)) {
    return Result<std::filesystem::path>::failure("The chosen folder does not exist: " + chosen.parent_path().string());
  }
  // Checked before exists(), which is true for folders too and would send one on to replace().
  if (std::filesystem::is_directory(chosen, error)) {
    return Result<std::filesystem::path>::failure("The chosen file is a folder: " + chosen.string());
  }
  if (std::filesystem::exists(chosen, error)) return replace(chosen, bytes);
  return writeInto(chosen.parent_path(), chosen.filename().string(), bytes);
}

}  // namespace varlune::bridge
