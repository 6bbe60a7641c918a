// Settling a push's answers: the queue items removed or marked failed, conflicts kept and announced, the server's
// copies of conflicting records fetched.
#include "engine/sync/SyncRun.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/sync/PullApply.hpp"
#include "engine/sync/PullReconcile.hpp"
#include "engine/sync/SyncStatus.hpp"
#include "engine/sync/Timestamps.hpp"
#include "engine/sync/WireNames.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace varlune::sync {
namespace {

using store::Collection;

enum class Failure { Transient, ForeignKey, Permanent };

}  // namespace

namespace {

struct Settlement {
  enum class Kind { Synced, Conflict, Failed } kind = Kind::Synced;
  Failure failure = Failure::Transient;
  std::string error;
  std::optional<std::string> serverVersion = std::nullopt;  // of the row the push wrote
};

Settlement settlementOf(const Json& entry) {
  const std::string status = entry.value("status", std::string());
  const auto text = [&](const char* fallback) {
    return entry.contains("error") && entry["error"].is_string() ? entry["error"].get<std::string>()
                                                                  : std::string(fallback);
  };
  if (status == "updated") {
    Settlement synced{Settlement::Kind::Synced, Failure::Transient, {}};
    if (const auto version = entry.find(kServerVersionColumn); version != entry.end() && version->is_string()) {
      synced.serverVersion = version->get<std::string>();
    }
    return synced;
  }
  if (status == "conflict") return {Settlement::Kind::Conflict, Failure::Transient, {}};
  if (status == "fk_error") {
    return {Settlement::Kind::Failed, Failure::ForeignKey, text("Foreign key constraint violation")};
  }
  if (status == "permanent_error") return {Settlement::Kind::Failed, Failure::Permanent, text("Data validation error")};
  return {Settlement::Kind::Failed, Failure::Transient, text("Unknown error")};
}

// One more failure of a queued item: its retry count, time and error. A parked item is never tried again on its own;
// otherwise, while it has tries left, answers when its backoff ends.
std::optional<std::int64_t> markFailed(store::Writer& writer, const std::string& itemId, const std::string& error,
                                       bool parkAfterThis, bool parkWhenOutOfTries, std::int64_t now) {
  auto item = writer.get(Collection::SyncQueue, itemId);
  if (!item) return std::nullopt;
  const std::int64_t retries = std::min<std::int64_t>(item->value("retryCount", std::int64_t{0}) + 1, 10);
  (*item)["retryCount"] = retries;
  (*item)["lastAttempt"] = now;
  (*item)["error"] = error;
  std::optional<std::int64_t> retryAt;
  if (parkAfterThis || (parkWhenOutOfTries && retries >= config::MAX_RETRY_COUNT)) {
    (*item)["parked"] = true;
    (*item)["retryCount"] = std::max<std::int64_t>(retries, config::MAX_RETRY_COUNT);
  } else if (retries < config::MAX_RETRY_COUNT) {
    retryAt = now + retryBackoff(retries - 1);
  }
  writer.put(Collection::SyncQueue, *item);
  return retryAt;
}

// A record written again while its push was in flight: the row the push stored is the base of the newer text,
// for the record and for its items still queued (their snapshots name the older base).
void rebase(store::Database& database, store::Writer& writer, const RecordPush& pushed,
            const std::string& serverVersion) {
  const Json version{{std::string(kServerVersionField), serverVersion}};
  writer.updateFieldsIf(pushed.collection, pushed.recordId, version, store::Filter{"id", pushed.recordId});
  const std::set<std::string> settled(pushed.itemIds.begin(), pushed.itemIds.end());
  const std::string table(store::nameOf(pushed.collection));
  auto items = database.findFields(Collection::SyncQueue, {"id", "collectionName"},
                                   store::Filter{"documentId", pushed.recordId});
  if (!items) throw std::runtime_error(items.error());
  for (const Json& item : items.value()) {
    const std::string id = item.value("id", std::string());
    if (settled.contains(id) || item.value("collectionName", std::string()) != table) continue;
    writer.updateFieldsIf(Collection::SyncQueue, id, Json{{"baseVersion", serverVersion}},
                          store::Filter{"documentId", pushed.recordId});
  }
}

}  // namespace

// What one gathering of answers settles: each record's outcome, written a part at a time.
struct Settlements {
  std::vector<std::pair<std::size_t, Settlement>> outcomes;  // plan index and outcome
  std::size_t written = 0;
  std::map<std::size_t, Json> conflictEvents;
};

void SyncEngine::settleUpserts(const std::shared_ptr<SyncRun>& run, const std::vector<AnsweredSlice>& answered,
                               std::function<void()> settled) {
  auto settlements = std::make_shared<Settlements>();
  auto& outcomes = settlements->outcomes;
  for (const auto& [slice, answer] : answered) {
    if (answer.timedOut) deps_.health.reportTimeout("bulk-sync");
    std::map<std::string_view, const Json*> results;
    if (answer.ok && answer.body.contains("results") && answer.body["results"].is_array()) {
      for (const Json& entry : answer.body["results"]) {
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string()) {
          results[entry["id"].get_ref<const std::string&>()] = &entry;
        }
      }
    }
    for (const std::size_t index : slice->records) {
      const RecordPush& record = run->plan.records[index];
      if (!answer.ok) {
        outcomes.push_back({index, {Settlement::Kind::Failed, Failure::Transient, answer.error}});
        continue;
      }
      const auto found = results.find(record.recordId);
      outcomes.push_back({index, found == results.end() ? Settlement{Settlement::Kind::Failed, Failure::Transient,
                                                                     "No result for the record"}
                                                        : settlementOf(*found->second)});
      if (found != results.end() && outcomes.back().second.kind == Settlement::Kind::Conflict) {
        const Json& entry = *found->second;
        if (entry.contains("server_modified_at") && entry["server_modified_at"].is_string()) {
          const std::string at = entry["server_modified_at"].get<std::string>();
          if (!run->conflictSince || earlierThan(at, *run->conflictSince)) run->conflictSince = at;
        }
      }
    }
  }

  // Conflict copies first: they write through the version history, outside the settling transactions.
  std::map<std::size_t, Json>& conflictEvents = settlements->conflictEvents;
  for (const auto& [index, settlement] : outcomes) {
    if (settlement.kind != Settlement::Kind::Conflict) continue;
    const RecordPush& record = run->plan.records[index];
    log::info(kPrefix, fmt::format("Conflict for {}/{}", store::nameOf(record.collection), record.recordId));
    Json event{{"collection", store::nameOf(record.collection)}, {"recordId", record.recordId}};
    // A partial update of a script (a caret) carries no words of the writer's: the server's copy
    // replaces it quietly, and the pull keeps the text it replaces when the history lacks it.
    const bool partial = !record.localModifiedAt;
    if (record.collection == Collection::Scripts && partial) {
      run->conflicted.emplace(record.collection, record.recordId);
      continue;
    }
    if (record.collection == Collection::Scripts) {
      auto local = deps_.database.get(Collection::Scripts, record.recordId);
      if (local && local.value()) {
        if (local.value()->contains("title")) event["title"] = (*local.value())["title"];
        if (deps_.keepConflict) {
          auto version = deps_.keepConflict(*local.value());
          if (version) {
            event["versionId"] = version.value();
          } else {
            log::error(kPrefix, "Error keeping the conflicting text:", version.error());
          }
        }
      }
    }
    if (record.collection == Collection::Notes) {
      auto local = deps_.database.get(Collection::Notes, record.recordId);
      if (local && local.value() && deps_.keepNoteConflict) {
        auto copy = deps_.keepNoteConflict(*local.value());
        if (copy) {
          event["copyId"] = copy.value();
        } else {
          log::error(kPrefix, "Error keeping the conflicting note:", copy.error());
        }
      }
    }
    // The writer hears of the records that hold their words; derived records follow their script silently.
    if (record.collection == Collection::Scripts || record.collection == Collection::Notes) {
      conflictEvents[index] = std::move(event);
    }
    run->conflicted.emplace(record.collection, record.recordId);
  }

  writeSettlements(run, settlements, std::move(settled));
}

// Settled records are written in parts of bounded size, each its own transaction, with the loop free between
// them: the answers that came in meanwhile send the next slices, so the backend is never left idle while a large
// settlement (a stage of whole scripts) is written.
void SyncEngine::writeSettlements(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<Settlements>& settlements,
                                  std::function<void()> settled) {
  const std::int64_t now = deps_.scheduler.nowMs();
  std::size_t from = settlements->written;
  std::size_t until = from;
  std::size_t bytes = 0;
  const auto& outcomes = settlements->outcomes;
  const auto maxRecords = static_cast<std::size_t>(config::SYNC_SETTLE_MAX_RECORDS);
  const auto maxBytes = static_cast<std::size_t>(config::SYNC_SETTLE_MAX_BYTES);
  while (until < outcomes.size() && (until == from || (until - from < maxRecords && bytes < maxBytes))) {
    bytes += run->plan.records[outcomes[until].first].wireBytes;
    ++until;
  }
  settlements->written = until;
  const store::WriteOutcome written = deps_.database.write([&](store::Writer& writer) {
    for (std::size_t at = from; at < until; ++at) {
      const auto& [index, settlement] = outcomes[at];
      const RecordPush& record = run->plan.records[index];
      const std::string table(store::nameOf(record.collection));
      if (settlement.kind == Settlement::Kind::Failed) {
        ++run->failed;
        log::error(kPrefix, fmt::format("Error for {}/{}:", table, record.recordId), settlement.error);
        for (const std::string& itemId : record.itemIds) {
          const auto at = markFailed(writer, itemId, settlement.error, settlement.failure == Failure::Permanent,
                                     settlement.failure == Failure::ForeignKey, now);
          if (at) run->nextRetryAt = run->nextRetryAt ? std::min(*run->nextRetryAt, *at) : *at;
        }
        continue;
      }
      for (const std::string& itemId : record.itemIds) writer.remove(Collection::SyncQueue, itemId, now);
      if (settlement.kind == Settlement::Kind::Conflict) {
        auto local = writer.get(record.collection, record.recordId);
        if (!local) continue;
        (*local)["syncStatus"] = "conflict";
        (*local)["remoteModifiedAt"] = now;
        writer.put(record.collection, *local);
        continue;
      }
      // Synced only when the record is still the snapshot that went up: a later write keeps it pending.
      bool marked = false;
      if (record.localModifiedAt) {
        Json fields{{"syncStatus", "synced"}, {"remoteModifiedAt", now}};
        if (record.collection == Collection::Projects || record.collection == Collection::UserPreferences) {
          fields["userId"] = run->accountId;
        }
        if (settlement.serverVersion) fields[std::string(kServerVersionField)] = *settlement.serverVersion;
        marked = writer.updateFieldsIf(record.collection, record.recordId, fields,
                                       store::Filter{"localModifiedAt", *record.localModifiedAt});
        // Written again meanwhile: the newer text is built on the row just stored, which is now its base.
        if (!marked && settlement.serverVersion) rebase(deps_.database, writer, record, *settlement.serverVersion);
      } else if (settlement.serverVersion && record.wireText.find(kServerVersionColumn) != std::string::npos) {
        // A partial update judged against its base: the stored row is that base with the update on top, and the
        // local record (with what was written since) builds on it. Without a base the row may hold changes this
        // device has not seen, so the base stays.
        rebase(deps_.database, writer, record, *settlement.serverVersion);
      }
      if (marked || writer.contains(record.collection, record.recordId)) {
        ++run->synced;
      } else {
        log::info(kPrefix, fmt::format("Document {}/{} not found locally after sync (likely deleted)", table,
                                       record.recordId));
      }
    }
  });
  if (!written.status) log::error(kPrefix, "Error settling pushed items:", written.status.error());
  progress_ += until - from;
  if (settlements->written < outcomes.size()) {
    std::weak_ptr<bool> alive = alive_;
    deps_.scheduler.post([this, alive, run, settlements, settled = std::move(settled)]() mutable {
      if (alive.lock()) writeSettlements(run, settlements, std::move(settled));
    });
    return;
  }
  for (auto& [index, event] : settlements->conflictEvents) deps_.events.emit("sync.conflict", event);
  if (run->synced > 0) deps_.health.resetReconnectAttempts();
  settled();
}

void SyncEngine::settleDeletes(const std::shared_ptr<SyncRun>& run, const std::vector<std::size_t>& indexes,
                               const RpcAnswer& answer) {
  if (answer.timedOut) deps_.health.reportTimeout("bulk-delete");
  const std::int64_t now = deps_.scheduler.nowMs();
  const store::WriteOutcome written = deps_.database.write([&](store::Writer& writer) {
    for (const std::size_t index : indexes) {
      const RecordPush& record = run->plan.records[index];
      if (answer.ok) {
        ++run->synced;
        for (const std::string& itemId : record.itemIds) writer.remove(Collection::SyncQueue, itemId, now);
        continue;
      }
      ++run->failed;
      for (const std::string& itemId : record.itemIds) {
        const auto at = markFailed(writer, itemId, answer.error, false, false, now);
        if (at) run->nextRetryAt = run->nextRetryAt ? std::min(*run->nextRetryAt, *at) : *at;
      }
    }
  });
  if (!written.status) log::error(kPrefix, "Error settling deleted items:", written.status.error());
  progress_ += indexes.size();
}

// The server's copies of the records that lost a conflict replace the local ones (their text is kept already).
void SyncEngine::fetchConflicted(const std::shared_ptr<SyncRun>& run) {
  if (run->conflicted.empty()) return finishRun(run, ok());
  const std::string since = run->conflictSince ? minusOneSecond(*run->conflictSince) : std::string(kEpoch);
  std::weak_ptr<bool> alive = alive_;
  rpc_->call("get_changes_since", Json{{"p_user_id", run->accountId}, {"p_since_timestamp", since}}, run->token,
             config::SYNC_TIMEOUT_MS, run->live, [this, alive, run](RpcAnswer answer) {
               if (!alive.lock()) return;
               if (!answer.ok) {
                 log::error(kPrefix, "Error fetching the server's copies of conflicting records:", answer.error);
                 return finishRun(run, ok());
               }
               auto queued = queuedRecords(deps_.database);
               PullScope scope;
               scope.keepReplaced = deps_.keepReplaced;
               if (queued) scope.queued = std::move(queued).value();
               scope.only = &run->conflicted;
               auto applied = applyChanges(deps_.database, answer.body, scope, deps_.scheduler.nowMs());
               if (!applied) log::error(kPrefix, "Error applying the server's copies:", applied.error());
               if (applied) announceReplacedScripts(applied.value().replacedScripts);
               finishRun(run, ok());
             });
}

}  // namespace varlune::sync
