/*
 * Writes the server's changes into the local store, first the removals and then the rows, table by
 * table. applyChanges walks the answer and hands each part to a helper that runs its own write, so
 * a table that is finished stays stored when a later one fails. The helpers share the scope, which
 * decides for each record whether it may be touched, and the counts. A failed write leaves a
 * helper as an exception, which applyChanges turns into a failed Result.
 */
#include "engine/sync/PullApply.hpp"

#include "engine/common/Log.hpp"
#include "engine/sync/WireNames.hpp"

#include <fmt/format.h>

namespace varlune::sync {
namespace {

constexpr const char* kPrefix = "[Sync]";

// A null `only` lets every record through, while an empty set lets none through.
bool inScope(const PullScope& scope, const RecordKey& key) { return !scope.only || scope.only->contains(key); }

void applyDeletions(store::Database& database, const Json& deletions, const PullScope& scope, std::int64_t nowMs,
                    PullCounts& counts) {
  if (!deletions.is_array()) return;
  const store::WriteOutcome outcome = database.write([&](store::Writer& writer) {
    for (const Json& entry : deletions) {
      if (!entry.is_object() || !entry.contains("table") || !entry.contains("id") || !entry["table"].is_string() ||
          !entry["id"].is_string()) {
        ++counts.failed;
        continue;
      }
      const auto collection = replicatedCollection(entry["table"].get<std::string>());
      // Unlike a malformed entry, a table that isn't replicated here is passed over without
      // counting as a failure.
      if (!collection) continue;
      const RecordKey key{*collection, entry["id"].get<std::string>()};
      if (!inScope(scope, key)) continue;
      if (scope.queued.contains(key)) {
        ++counts.kept;
        continue;
      }
      // Only a removal the writer confirms is counted and listed.
      if (!writer.remove(*collection, key.second, nowMs)) continue;
      ++counts.deleted;
      if (*collection == store::Collection::Scripts) counts.replacedScripts.push_back(key.second);
    }
  });
  if (!outcome.status) throw std::runtime_error(outcome.status.error());
}

// The scripts whose text the rows will replace are offered to the keeper first, each as it is stored now.
void keepReplacedTexts(store::Database& database, const Json& rows, const PullScope& scope) {
  for (const Json& row : rows) {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
    const std::string id = row["id"].get<std::string>();
    const RecordKey key{store::Collection::Scripts, id};
    if (!inScope(scope, key) || scope.queued.contains(key)) continue;
    auto local = database.get(store::Collection::Scripts, id);
    if (!local || !local.value()) continue;
    const Json& script = *local.value();
    const std::string content = script.value("content", std::string());
    // A row without content compares as null, which differs from any stored text, so the local
    // text is offered then too: the row replaces the record whole and would drop it. Empty local
    // text leaves nothing to keep.
    if (content.empty() || row.value("content", Json()) == Json(content)) continue;
    if (Status kept = scope.keepReplaced(script); !kept) {
      log::error(kPrefix, fmt::format("Error keeping the text of scripts/{} before the pull:", id), kept.error());
    }
  }
}

void applyTable(store::Database& database, store::Collection collection, const Json& rows, const PullScope& scope,
                std::int64_t nowMs, PullCounts& counts) {
  // Has to come before the write below, because the old text is gone once the rows are put.
  if (collection == store::Collection::Scripts && scope.keepReplaced) keepReplacedTexts(database, rows, scope);
  const store::CollectionSchema& schema = store::schemaOf(collection);
  // Counted apart from the totals so that the log line below shows this table alone; the sums are
  // added at the end.
  PullCounts table;
  const store::WriteOutcome outcome = database.write([&](store::Writer& writer) {
    for (const Json& row : rows) {
      const std::string id = row.is_object() && row.contains("id") && row["id"].is_string()
                                 ? row["id"].get<std::string>()
                                 : std::string();
      if (id.empty()) {
        log::error(kPrefix, fmt::format("Error applying {}/?:", schema.name), "a row without an id");
        ++table.failed;
        continue;
      }
      const RecordKey key{collection, id};
      if (!inScope(scope, key)) continue;
      if (scope.queued.contains(key)) {
        ++table.kept;
        continue;
      }
      Json record = fromWire(row);
      record["remoteModifiedAt"] = nowMs;
      // Both times are filled in before the schema check, so the check sees the record as it will
      // be stored. A localModifiedAt that came with the row is kept.
      if (!record.contains("localModifiedAt")) record["localModifiedAt"] = nowMs;
      if (Status valid = store::validateRecord(schema, record); !valid) {
        log::error(kPrefix, fmt::format("Error applying {}/{}:", schema.name, id), valid.error());
        ++table.failed;
        continue;
      }
      if (collection == store::Collection::Scripts) {
        // Scripts are read whole, not just looked up, because the old text must be compared before
        // put overwrites it. With "a" stored and "b" in the row, the script counts as updated and
        // is listed as replaced. With "a" on both sides it still counts as updated but isn't
        // listed. A new script counts as inserted and isn't listed.
        const std::optional<Json> existing = writer.get(collection, id);
        if (existing && existing->value("content", Json()) != record.value("content", Json())) {
          table.replacedScripts.push_back(id);
        }
        writer.put(collection, record);
        ++(existing ? table.updated : table.inserted);
        continue;
      }
      const bool existed = writer.contains(collection, id);
      writer.put(collection, record);
      ++(existed ? table.updated : table.inserted);
    }
  });
  if (!outcome.status) throw std::runtime_error(outcome.status.error());
  log::info(kPrefix, fmt::format("Applied {}: {} inserted, {} updated, {} kept for queued changes, {} failed",
                                 schema.name, table.inserted, table.updated, table.kept, table.failed));
  counts.inserted += table.inserted;
  counts.updated += table.updated;
  counts.kept += table.kept;
  counts.failed += table.failed;
  counts.replacedScripts.insert(counts.replacedScripts.end(), table.replacedScripts.begin(),
                                table.replacedScripts.end());
}

}  // namespace

Result<std::set<RecordKey>> queuedRecords(store::Database& database) {
  auto items = database.findFields(store::Collection::SyncQueue, {"collectionName", "documentId"});
  // An unreadable queue is a failure, not an empty set: an empty set would say that no record has
  // unsent changes.
  if (!items) return Result<std::set<RecordKey>>::failure(items.error());
  std::set<RecordKey> keys;
  for (const Json& item : items.value()) {
    const auto collection = replicatedCollection(item.value("collectionName", std::string()));
    // Several items of one record give one key, since the set drops repeats.
    if (collection) keys.emplace(*collection, item.value("documentId", std::string()));
  }
  return keys;
}

Result<PullCounts> applyChanges(store::Database& database, const Json& answer, const PullScope& scope,
                                std::int64_t nowMs) {
  if (!answer.is_object()) return Result<PullCounts>::failure("The server's changes are not an object");
  std::string summary;
  for (const auto& [table, rows] : answer.items()) {
    if (table == kServerTimeKey || table == kDeletionsCompleteKey) continue;
    if (!summary.empty()) summary += ", ";
    // Deletions are summed up here like a table, as in "deletions:1, scripts:2". A value that
    // isn't an array shows as 0.
    summary += fmt::format("{}:{}", table, rows.is_array() ? rows.size() : 0);
  }
  log::info(kPrefix, "Applying server changes: " + summary);
  PullCounts counts;
  try {
    // Removals run before the rows, so an id found in both, deleted and then created again, ends
    // up stored.
    if (answer.contains(kDeletionsKey)) applyDeletions(database, answer[kDeletionsKey], scope, nowMs, counts);
    for (const auto& [table, rows] : answer.items()) {
      if (table == kServerTimeKey || table == kDeletionsKey || table == kDeletionsCompleteKey) continue;
      const auto collection = replicatedCollection(table);
      if (!collection) {
        log::warn(kPrefix, "Unknown table: " + table);
        continue;
      }
      if (!rows.is_array()) {
        // The whole table counts as one failure, and the tables after it are still applied.
        ++counts.failed;
        continue;
      }
      applyTable(database, *collection, rows, scope, nowMs, counts);
    }
  } catch (const std::exception& error) {
    return Result<PullCounts>::failure(error.what());
  }
  log::info(kPrefix, fmt::format("Applied server changes: {} inserted, {} updated, {} deleted, {} kept, {} failed",
                                 counts.inserted, counts.updated, counts.deleted, counts.kept, counts.failed));
  return counts;
}

}  // namespace varlune::sync
