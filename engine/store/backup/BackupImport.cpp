/*
 * Imports a backup in two passes over the same text: the first checks every record without
 * touching the store, the second applies them in one database transaction. Both send each record
 * through prepare, which hands it to the current user, marks it pending and validates it. In the
 * second pass the mode decides whether existing data is cleared first or existing records are
 * kept. A failure in either pass comes back as the result's error, and counts are returned only
 * when the write has succeeded.
 */
#include "engine/store/backup/BackupImport.hpp"

#include "engine/common/Log.hpp"
#include "engine/common/Text.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/backup/BackupFormat.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace varlune::store::backup {
namespace {

// The collections a replace clears: the writer's data, not the preferences nor the replication collections.
constexpr Collection kCleared[] = {Collection::Projects,   Collection::Scripts,    Collection::ScriptVersions,
                                   Collection::ScriptMetadata, Collection::Scenes, Collection::Outlines,
                                   Collection::Characters, Collection::Locations,  Collection::Props,
                                   Collection::Notes};

// Used in error messages, so it must cope with a record whose id is missing or not a string: such
// a scene shows as "scenes/?".
std::string recordName(const BackupList& list, const Json& record) {
  const auto id = record.find("id");
  return fmt::format("{}/{}", list.member, id != record.end() && id->is_string() ? id->get<std::string>() : "?");
}

// The record as it will be stored, checked as the store would check it, and its content decodable.
Status prepare(const BackupList& list, Json& record, const std::string& userId, std::int64_t nowMs) {
  // Ownership is overwritten before validation, so the check sees the record in the form that is
  // written. Records of the other collections carry no user field that needs replacing here.
  switch (list.collection) {
    case Collection::Projects:
      record["userId"] = userId;
      break;
    case Collection::ScriptVersions:
      record["createdBy"] = userId;
      break;
    case Collection::UserPreferences:
      // The id is derived from the user, so imported preferences meet the current user's own
      // record, whatever id the file gave them.
      record["id"] = "prefs-" + userId;
      record["userId"] = userId;
      break;
    default:
      break;
  }
  record["syncStatus"] = "pending";
  record["localModifiedAt"] = nowMs;
  if (Status valid = validateRecord(schemaOf(list.collection), record); !valid) {
    return Status::failure(fmt::format("Record {} is invalid: {}", recordName(list, record), valid.error()));
  }
  // Comes after validation because get<bool> and get_ref throw on a value of another type. The
  // decoded text is only a test: the record keeps its compressed content.
  if (list.collection == Collection::Scripts || list.collection == Collection::ScriptVersions) {
    const auto compressed = record.find("isCompressed");
    const auto content = record.find("content");
    if (compressed != record.end() && compressed->get<bool>() && content != record.end() &&
        !content->get_ref<const std::string&>().empty()) {
      const auto decoded = lz::decompressFromUtf16(text::toUtf16(content->get_ref<const std::string&>()));
      if (!decoded || decoded->empty()) {
        return Status::failure(fmt::format("The content of {} cannot be decoded: {}", recordName(list, record),
                                           decoded ? "it decodes to nothing" : decoded.error()));
      }
    }
  }
  return ok();
}

// The names must cover each importCount that is not empty in backupLists. A missing one would read
// as null, and get<int> throws on null when the count is raised.
Json zeroCounts(bool withPreferences) {
  Json counts = Json::object();
  for (const char* name : {"projects", "scripts", "scenes", "characters", "locations", "props", "notes", "versions"}) {
    counts[name] = 0;
  }
  if (withPreferences) counts["userPreferences"] = 0;
  return counts;
}

}  // namespace

Result<ImportCounts> importBackup(Database& database, std::string_view fileText, ImportMode mode,
                                  const std::string& userId, std::int64_t nowMs, const ReadLimits& limits) {
  if (userId.empty()) return Result<ImportCounts>::failure("No current user to give the imported records to");

  // First pass: the whole file, checked; nothing is written.
  const auto checked = readBackup(fileText, limits, [&](std::size_t index, Json&& record) {
    return prepare(backupLists()[index], record, userId, nowMs);
  });
  if (!checked) return Result<ImportCounts>::failure(checked.error());

  // Second pass: the same records, applied in one transaction.
  ImportCounts counts{zeroCounts(true), zeroCounts(false)};
  const WriteOutcome outcome = database.write([&](Writer& writer) {
    if (mode == ImportMode::Replace) {
      log::info("[Backup Service]", "Clearing existing data...");
      // Runs inside the transaction, so a record that fails later also brings the cleared data
      // back.
      for (const Collection collection : kCleared) writer.removeAll(collection, nowMs);
    }
    const auto applied = readBackup(fileText, limits, [&](std::size_t index, Json&& record) -> Status {
      const BackupList& list = backupLists()[index];
      // The first pass changed only its own copies of the records, so owner, sync state and time
      // have to be set again here.
      if (Status prepared = prepare(list, record, userId, nowMs); !prepared) return prepared;
      const std::string& id = record["id"].get_ref<const std::string&>();
      const bool exists = writer.contains(list.collection, id);
      if (list.collection == Collection::UserPreferences) {
        // Existing preferences win in both modes, and a record passed over for them is counted
        // neither as imported nor as skipped.
        if (!exists) {
          writer.put(list.collection, record);
          counts.imported[std::string(list.importCount)] = counts.imported[std::string(list.importCount)].get<int>() + 1;
        }
        return ok();
      }
      // Only a merge skips. A merge of three scenes, one of them already stored, ends with
      // imported 2 and skipped 1.
      const bool skip = mode == ImportMode::Merge && exists;
      if (!skip) writer.put(list.collection, record);
      // Outlines and title pages are written by now but have no counter.
      if (list.importCount.empty()) return ok();
      Json& count = (skip ? counts.skipped : counts.imported)[std::string(list.importCount)];
      count = count.get<int>() + 1;
      return ok();
    });
    // Rolls the transaction back: the store stays as it was.
    if (!applied) throw std::runtime_error(applied.error());
  });
  if (!outcome.status) return Result<ImportCounts>::failure(outcome.status.error());
  return counts;
}

}  // namespace varlune::store::backup
