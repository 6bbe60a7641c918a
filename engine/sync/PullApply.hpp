// Applies an answer of "get_changes_since" to the local database:
// - the deletion log first ("deletions": [{table, id, deleted_at}]): a local record is removed unless it has queued
//   changes;
// - then each table's rows: a row replaces the local record whole (a field the server no longer has is gone), after
//   a check against the collection's schema; a bad row is one counted error and the others go on;
// - a record with queued changes is never overwritten: its change goes up with the next push, and the server
//   decides;
// - any other key is skipped with "[Sync] Unknown table: ";
// - the scripts whose text changed are listed, for the editor that may show one of them.
// No change item is queued: what comes from the server is already there.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varlune::sync {

using store::Json;

using RecordKey = std::pair<store::Collection, std::string>;

struct PullCounts {
  std::size_t inserted = 0;
  std::size_t updated = 0;
  std::size_t deleted = 0;
  std::size_t kept = 0;  // rows or deletions left alone for a record with queued changes
  std::size_t failed = 0;
  // Scripts whose stored text the pull changed or removed (a row equal to the local one is not a change): an editor
  // showing one of them holds text the store no longer has.
  std::vector<std::string> replacedScripts;
};

struct PullScope {
  std::set<RecordKey> queued;            // records with queued changes
  const std::set<RecordKey>* only = nullptr;  // when set, only these records are applied
  // Called with the local script before a row replaces its text (outside the pull's transactions), so that text can
  // be kept; a failure is logged and the row applied all the same.
  std::function<Status(const Json& localScript)> keepReplaced;
};

Result<PullCounts> applyChanges(store::Database& database, const Json& answer, const PullScope& scope,
                                std::int64_t nowMs);

// The records that have items in the queue.
Result<std::set<RecordKey>> queuedRecords(store::Database& database);

}  // namespace varlune::sync
