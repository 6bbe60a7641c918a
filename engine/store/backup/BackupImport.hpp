// Imports a backup file into the store, by merge (keep what exists, add what is missing) or by replace (clear the
// writer's data, then import). The file is read twice: the first pass checks all of it and writes nothing; only a
// file that passed is applied, in one write transaction that (in replace mode) also clears the collections, so any
// failure leaves the store exactly as it was.
//
// Invariants:
//  1. Every record is given to the current writer: projects take their `userId`, versions their `createdBy`, a
//     preferences record becomes "prefs-" + the writer's id. Records are written "pending" with localModifiedAt now
//     and queue no replication entries (the next full sync queues every pending record).
//  2. A record that breaks its collection's schema, or a compressed content that cannot be decoded within the
//     content cap, refuses the whole file.
//  3. In merge mode a record whose id is live in the store is skipped, so a file merged into the store it came from
//     imports nothing. Preferences are written only when the writer has none, in both modes.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"
#include "engine/store/backup/BackupReader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace varlune::store::backup {

enum class ImportMode { Merge, Replace };

struct ImportCounts {
  Json imported;  // projects, scripts, scenes, characters, locations, props, notes, versions, userPreferences
  Json skipped;   // the same without userPreferences
};

Result<ImportCounts> importBackup(Database& database, std::string_view fileText, ImportMode mode,
                                  const std::string& userId, std::int64_t nowMs,
                                  const ReadLimits& limits = ReadLimits::standard());

}  // namespace varlune::store::backup
