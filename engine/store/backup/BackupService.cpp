/*
 * Turns the store's backup operations into JSON answers for the interface, logging exports and
 * imports as they go. Both exports share one path: the backup is written to a sink, a callback
 * then delivers the result, and only after that is the export time stored. The status reads that
 * stored time back to decide whether a reminder is due. An import checks the file's name first and
 * leaves reading and applying the text to the importer.
 */
#include "engine/store/backup/BackupService.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/backup/BackupFile.hpp"
#include "engine/store/backup/BackupFormat.hpp"
#include "engine/store/backup/BackupWriter.hpp"

#include <fmt/format.h>

#include <charconv>

namespace varlune::store::backup {
namespace {

constexpr const char* kPrefix = "[Backup Service]";
constexpr std::int64_t kDayMs = 86400000;

// An empty error text is replaced, so a failed answer always carries a message to show.
Json failed(const std::string& error) {
  const std::string message = error.empty() ? "Unknown error" : error;
  return Json{{"success", false}, {"error", message}};
}

}  // namespace

Result<Json> BackupService::statistics() {
  Json totals = Json::object();
  const std::pair<const char*, Collection> counted[] = {
      {"totalProjects", Collection::Projects},     {"totalScripts", Collection::Scripts},
      {"totalScenes", Collection::Scenes},         {"totalCharacters", Collection::Characters},
      {"totalLocations", Collection::Locations},   {"totalProps", Collection::Props},
      {"totalNotes", Collection::Notes},           {"totalVersions", Collection::ScriptVersions},
      {"totalScriptMetadata", Collection::ScriptMetadata}};
  // The first count that fails ends the loop and its error is returned, so partial totals never
  // reach the caller.
  for (const auto& [name, collection] : counted) {
    const auto count = database_.count(collection);
    if (!count) return Result<Json>::failure(count.error());
    totals[name] = *count;
  }
  return totals;
}

// A failed read, a missing value and an unusable text all give nullopt, which the reminder treats
// as no backup yet. The whole text must be one number that fits 64 bits: "1700x" stops the parse
// before the end and is refused.
std::optional<std::int64_t> BackupService::lastBackupMs() {
  const auto stored = values_.get(kLastBackupKey);
  if (!stored || !stored.value()) return std::nullopt;
  const std::string& text = *stored.value();
  std::int64_t ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return ms;
}

bool BackupService::reminderDue(std::optional<std::int64_t> lastBackupMs, std::int64_t nowMs) {
  if (!lastBackupMs) return true;
  // Integer division drops the unfinished day: 172799999 ms gives 1, and one millisecond more
  // gives 2.
  return (nowMs - *lastBackupMs) / kDayMs >= config::REMINDER_DAYS;
}

Result<Json> BackupService::status() {
  const auto last = lastBackupMs();
  return Json{{"lastBackupAt", last ? Json(*last) : Json(nullptr)}, {"reminderDue", reminderDue(last, clock_.nowMs())}};
}

// The one nowMs goes into the file's header and the stored backup time, and callers use it for the
// file name, so the three agree. deliver runs only after writeBackup has finished the sink, and
// must return an object with a string `filename`, which is read for the last log line.
Json BackupService::exportWith(ByteSink& sink, std::int64_t nowMs, const std::function<Result<Json>()>& deliver) {
  log::info(kPrefix, "Starting backup export...");
  const auto summary = writeBackup(database_, sink, nowMs);
  if (!summary) {
    log::error(kPrefix, "Export failed:", summary.error());
    return failed(summary.error());
  }
  // The guard avoids dividing by zero. For example, 1000 plain bytes and 250 compressed give 0.25,
  // logged as 25.0%.
  const double ratio = summary->plainBytes == 0 ? 1.0
                                                : static_cast<double>(summary->compressedBytes) /
                                                      static_cast<double>(summary->plainBytes);
  log::info(kPrefix, fmt::format("Compressed: {:.2f}KB → {:.2f}KB ({:.1f}%)", summary->plainBytes / 1024.0,
                                 summary->compressedBytes / 1024.0, ratio * 100));
  auto delivered = deliver();
  if (!delivered) {
    log::error(kPrefix, "Export failed:", delivered.error());
    return failed(delivered.error());
  }
  Json answer = std::move(delivered).value();
  answer["metadata"] = summary->metadata;
  answer["compressionRatio"] = ratio;
  // By now the backup is delivered, so a failure here is only logged and the answer stays a
  // success; the reminder then keeps counting from the older time.
  if (Status kept = values_.set(kLastBackupKey, std::to_string(nowMs)); !kept) {
    log::error(kPrefix, "Could not keep the last backup time:", kept.error());
  }
  log::info(kPrefix, "Backup exported successfully: " + answer["filename"].get<std::string>());
  return answer;
}

Json BackupService::exportToFolder(const std::filesystem::path& folder) {
  const std::int64_t nowMs = clock_.nowMs();
  auto file = AtomicFile::create(folder, backupFileName(nowMs));
  if (!file) {
    log::error(kPrefix, "Export failed:", file.error());
    return failed(file.error());
  }
  // Commit waits in the callback so that a failed write never reaches it. The name is taken from
  // the committed path, since it can differ from the one asked for. Capturing by reference works
  // because exportWith calls the lambda before it returns.
  return exportWith(**file, nowMs, [&]() -> Result<Json> {
    auto path = (*file)->commit();
    if (!path) return Result<Json>::failure(path.error());
    return Json{{"success", true}, {"filename", path->filename().string()}, {"path", path->string()}};
  });
}

Json BackupService::exportToMemory() {
  const std::int64_t nowMs = clock_.nowMs();
  MemorySink sink;
  return exportWith(sink, nowMs, [&]() -> Result<Json> {
    // The bytes can be moved out because the sizes for the ratio were already counted by the
    // writer.
    return Json{{"success", true}, {"filename", backupFileName(nowMs)}, {"content", std::move(sink.bytes())}};
  });
}

Json BackupService::importFile(std::string_view fileText, std::string_view fileName, ImportMode mode,
                               const std::string& userId) {
  const char* modeName = mode == ImportMode::Merge ? "merge" : "replace";
  log::info(kPrefix, fmt::format("Starting backup import (mode: {})...", modeName));
  // The comparison is case sensitive and comes before the text is read, so a wrongly named file is
  // refused whatever it holds.
  if (!fileName.ends_with(config::FILE_EXTENSION)) {
    const std::string error = fmt::format("Please select a {} backup file", config::FILE_EXTENSION);
    log::error(kPrefix, "Import failed:", error);
    return failed(error);
  }
  const auto counts = importBackup(database_, fileText, mode, userId, clock_.nowMs());
  if (!counts) {
    log::error(kPrefix, "Import failed:", counts.error());
    return failed(counts.error());
  }
  log::info(kPrefix, fmt::format("Import completed: imported {} skipped {}", counts->imported.dump(),
                                 counts->skipped.dump()));
  return Json{{"success", true}, {"imported", counts->imported}, {"skipped", counts->skipped}};
}

}  // namespace varlune::store::backup
