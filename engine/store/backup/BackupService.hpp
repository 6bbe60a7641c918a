// The backup file as the writer meets it: the statistics of the store, the export of everything into one file, the
// import by merge or by replace, the last backup time and the reminder. Answers are the values the interface shows:
// `success` with the details, or `success` false with the error's message; every step is logged under
// "[Backup Service]".
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/Database.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/backup/BackupImport.hpp"
#include "engine/store/backup/BackupWriter.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varlune::store::backup {

class BackupService {
 public:
  // Where the last successful export's time is kept, in milliseconds since the epoch as decimal text.
  static constexpr std::string_view kLastBackupKey = "varlune_last_backup";

  BackupService(Database& database, KeyValueStore& values, const Scheduler& clock)
      : database_(database), values_(values), clock_(clock) {}

  // totalProjects, totalScripts, totalScenes, totalCharacters, totalLocations, totalProps, totalNotes,
  // totalVersions, totalScriptMetadata.
  Result<Json> statistics();
  // lastBackupAt (or null) and reminderDue.
  Result<Json> status();

  // Writes the file into folder under the export's name (numbered when the name is taken). The answer carries
  // `filename`, `path`, `metadata` and `compressionRatio`.
  Json exportToFolder(const std::filesystem::path& folder);
  // The same, with the file's text in `content` instead of a file, for a page that offers it as a download.
  Json exportToMemory();

  Json importFile(std::string_view fileText, std::string_view fileName, ImportMode mode, const std::string& userId);

  // Due without a last backup, or once REMINDER_DAYS whole days have passed since it.
  static bool reminderDue(std::optional<std::int64_t> lastBackupMs, std::int64_t nowMs);

 private:
  Json exportWith(ByteSink& sink, std::int64_t nowMs, const std::function<Result<Json>()>& deliver);
  std::optional<std::int64_t> lastBackupMs();

  Database& database_;
  KeyValueStore& values_;
  const Scheduler& clock_;
};

}  // namespace varlune::store::backup
