// After a pull of everything, made because the server's deletion log no longer reaches back to the last sync: the
// account's records that were on the server once (synced, or settled as a conflict) and are not there any more were
// deleted on another device while their tombstones aged out, so they are removed here too. Records with queued
// changes stay (their change goes up and the server decides), records never pushed stay, and records of other
// accounts kept on this device are never touched: a record belongs to the account through its project (projects and
// preferences by userId, scripts by projectId, everything else by scriptId).
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"
#include "engine/sync/PullApply.hpp"

#include <string>

namespace varlune::sync {

// Counts the removals under `deleted` and lists removed scripts under `replacedScripts`.
Result<PullCounts> removeRecordsGoneFromServer(store::Database& database, const Json& everything,
                                               const PullScope& scope, const std::string& accountId,
                                               std::int64_t nowMs);

}  // namespace varlune::sync
