/*
 * Compares the account's local records with a full answer from the server and removes those the
 * answer no longer holds. One pass over the tables in push order settles ownership and collects
 * the candidates: project and script ids found in earlier tables decide which records of later
 * tables are the account's, so parents must come before children in kPushOrder. The removals
 * follow in one write after that pass, so a failed read or a missing table ends in a failure with
 * nothing removed.
 */
#include "engine/sync/PullReconcile.hpp"

#include "engine/common/Log.hpp"
#include "engine/sync/WireNames.hpp"

#include <fmt/format.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace varlune::sync {
namespace {

using store::Collection;

constexpr const char* kPrefix = "[Sync]";

// A missing table throws rather than giving an empty set, which would make every synced record of
// that table look deleted. An empty array does count as an empty table.
std::set<std::string> serverIds(const Json& everything, Collection collection) {
  std::set<std::string> ids;
  const std::string table(store::nameOf(collection));
  if (!everything.contains(table) || !everything[table].is_array()) {
    throw std::runtime_error("The server's answer lacks the table " + table);
  }
  for (const Json& row : everything[table]) {
    if (row.is_object() && row.contains("id") && row["id"].is_string()) ids.insert(row["id"].get<std::string>());
  }
  return ids;
}

// A record without a syncStatus reads as an empty string, counts as never pushed and so stays.
bool wasOnServer(const Json& record) {
  const std::string status = record.value("syncStatus", std::string());
  return status == "synced" || status == "conflict";
}

}  // namespace

Result<PullCounts> removeRecordsGoneFromServer(store::Database& database, const Json& everything,
                                               const PullScope& scope, const std::string& accountId,
                                               std::int64_t nowMs) {
  PullCounts counts;
  try {
    // The account's projects and scripts, read before anything is removed, so children of a removed script are
    // still recognised as the account's.
    std::set<std::string> projects;
    std::set<std::string> scripts;
    std::vector<RecordKey> gone;
    for (const Collection collection : kPushOrder) {
      const std::string_view owner = store::ownerFieldOf(collection);
      auto records = database.findFields(collection, {"id", owner, "syncStatus"});
      if (!records) throw std::runtime_error(records.error());
      const std::set<std::string> onServer = serverIds(everything, collection);
      for (const Json& record : records.value()) {
        const std::string id = record.value("id", std::string());
        const std::string ownerId = record.value(std::string(owner), std::string());
        const bool owned = owner == "userId"      ? ownerId == accountId
                           : owner == "projectId" ? projects.contains(ownerId)
                                                  : scripts.contains(ownerId);
        if (!owned) continue;
        if (collection == Collection::Projects) projects.insert(id);
        if (collection == Collection::Scripts) scripts.insert(id);
        const RecordKey key{collection, id};
        // For example, a synced script s1 absent from the answer is collected here, but stays when
        // the queue holds an item for it.
        if (wasOnServer(record) && !onServer.contains(id) && !scope.queued.contains(key)) gone.push_back(key);
      }
    }
    const store::WriteOutcome outcome = database.write([&](store::Writer& writer) {
      for (const auto& [collection, id] : gone) {
        // A removal that returns false is left out of the counts, so `deleted` can be smaller than
        // `gone`.
        if (!writer.remove(collection, id, nowMs)) continue;
        ++counts.deleted;
        if (collection == Collection::Scripts) counts.replacedScripts.push_back(id);
      }
    });
    if (!outcome.status) throw std::runtime_error(outcome.status.error());
  } catch (const std::exception& error) {
    return Result<PullCounts>::failure(error.what());
  }
  log::info(kPrefix, fmt::format("Removed {} records the server no longer has", counts.deleted));
  return counts;
}

}  // namespace varlune::sync
