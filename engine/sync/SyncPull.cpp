// The full sync: orphans queued again, the account's rows pulled since the last sync and applied, the bound on a
// first sync.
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

}  // namespace

void SyncEngine::requeueOrphans() {
  auto queued = queuedRecords(deps_.database);
  if (!queued) {
    log::error(kPrefix, "Error reading the sync queue:", queued.error());
    return;
  }
  std::size_t requeued = 0;
  for (const Collection collection : kPushOrder) {
    // Ids first: a large store is pending whole before its first push, and almost all of it is queued already.
    auto pending = deps_.database.findFields(collection, {"id"}, store::Filter{"syncStatus", "pending"});
    if (!pending) continue;
    std::vector<std::string> orphans;
    for (const Json& summary : pending.value()) {
      const std::string id = summary.value("id", std::string());
      if (!queued.value().contains({collection, id})) orphans.push_back(id);
    }
    if (orphans.empty()) continue;
    // One transaction per collection: the items of a large store are not written one disk sync at a time.
    const store::WriteOutcome written = deps_.database.write([&](store::Writer& writer) {
      for (const std::string& id : orphans) {
        auto record = writer.get(collection, id);
        if (!record) continue;
        log::info(kPrefix, fmt::format("Re-queuing orphaned pending document: {}/{}", store::nameOf(collection), id));
        const Status recorded = deps_.queue.recordChange(writer, store::nameOf(collection), id,
                                                         store::ChangeOperation::Update, std::move(*record));
        if (recorded) {
          ++requeued;
        } else {
          log::error(kPrefix, fmt::format("Error re-queuing {}/{}:", store::nameOf(collection), id), recorded.error());
        }
      }
    });
    if (!written.status) log::error(kPrefix, "Error re-queuing orphaned documents:", written.status.error());
  }
  if (requeued > 0) {
    deps_.queue.changesCommitted();
    log::info(kPrefix, fmt::format("Re-queued {} orphaned pending documents", requeued));
  }
}

void SyncEngine::fullSync(bool initial, std::int64_t limitMs, Done done) {
  const auto account = accountId();
  if (!deps_.settings.configured() || !account) {
    log::info(kPrefix, "Cannot perform full sync - Supabase not configured or no user");
    if (done) done(Status::failure("Supabase not configured or no user"));
    return;
  }
  if (fullSyncRunning_) {
    if (done) fullSyncWaiters_.push_back(std::move(done));
    return;
  }
  fullSyncRunning_ = true;
  fullSyncAnswered_ = false;
  fullSyncInitial_ = initial;
  if (done) fullSyncWaiters_.push_back(std::move(done));
  deps_.events.emit("sync.fullSync", Json{{"phase", "started"}, {"initial", initial}});
  announceSoon();
  std::weak_ptr<bool> alive = alive_;
  lastPullAt_ = deps_.scheduler.nowMs();
  fullSyncLimitMs_ = limitMs;
  progressAtBound_ = progress_;
  if (limitMs > 0) {
    fullSyncBound_ = deps_.scheduler.schedule(limitMs, [this, alive] {
      if (alive.lock()) onFullSyncBound();
    });
  }
  deps_.queue.flush();
  requeueOrphans();
  deps_.queue.flush();
  const std::size_t removed = deps_.queue.compact();
  if (removed > 0) log::info(kPrefix, fmt::format("Compacted {} duplicate items before push", removed));
  const std::string userId = *account;
  runNow([this, alive, userId](Status pushed) {
    if (!alive.lock()) return;
    if (!pushed) log::error(kPrefix, "Push before the pull failed:", pushed.error());
    pull(userId, [this, alive](Status pulled) {
      if (alive.lock()) finishFullSync(pulled);
    });
  });
}

void SyncEngine::onFullSyncBound() {
  fullSyncBound_ = 0;
  if (progress_ != progressAtBound_) {
    // A large first sync is still moving: it goes on with the same limit for its next stretch, and says how far it is.
    progressAtBound_ = progress_;
    Json event{{"phase", "progress"}, {"initial", fullSyncInitial_}};
    if (run_) {
      event["done"] = run_->synced + run_->failed;
      event["total"] = run_->plan.records.size();
    }
    log::info(kPrefix, "Full sync still under way: " + event.dump());
    deps_.events.emit("sync.fullSync", event);
    announceSoon();
    std::weak_ptr<bool> alive = alive_;
    fullSyncBound_ = deps_.scheduler.schedule(fullSyncLimitMs_, [this, alive] {
      if (alive.lock()) onFullSyncBound();
    });
    return;
  }
  // Nothing moved for a whole stretch: the writer hears now; the sync itself goes on and reports "completed" when it
  // gets there.
  const std::string error = "The sync took longer than " + std::to_string(fullSyncLimitMs_) + " ms";
  log::error(kPrefix, "Full sync failed:", error);
  deps_.health.reportTimeout(fullSyncInitial_ ? "initial-full-sync" : "full-sync");
  fullSyncAnswered_ = true;
  deps_.events.emit("sync.fullSync", Json{{"phase", "failed"}, {"initial", fullSyncInitial_}, {"error", error}});
  auto waiters = std::move(fullSyncWaiters_);
  fullSyncWaiters_.clear();
  for (auto& waiter : waiters) waiter(Status::failure(error));
}

void SyncEngine::pull(const std::string& userId, Done done) {
  std::string since = kEpoch;
  auto state = deps_.database.get(Collection::SyncState, lastSyncKey(userId));
  if (state && state.value() && state.value()->contains("lastSyncAt")) {
    since = (*state.value())["lastSyncAt"].get<std::string>();
  }
  // A record still marked "conflict" never received the server's copy (the fetch after its conflict was cut off)
  // and no later pull would bring that unchanged row: this pull asks for everything.
  for (const Collection collection : kPushOrder) {
    auto conflicted = deps_.database.findFields(collection, {"id"}, store::Filter{"syncStatus", "conflict"});
    if (conflicted && !conflicted.value().empty()) {
      log::info(kPrefix, fmt::format("{} has records the server's copy never reached: pulling everything",
                                     store::nameOf(collection)));
      since = kEpoch;
      break;
    }
  }
  pullSince(userId, since, false, std::move(done));
}

// `sweep`: the pull of everything made because the deletion log no longer reached back to the last sync; what the
// server no longer has is removed after it is applied.
void SyncEngine::pullSince(const std::string& userId, const std::string& since, bool sweep, Done done) {
  std::weak_ptr<bool> alive = alive_;
  deps_.auth.accessToken([this, alive, userId, since, sweep, done](account::TokenOutcome token) {
    if (!alive.lock()) return;
    if (!token.ok) return done(Status::failure(token.error.empty() ? "No access token" : token.error));
    pullLive_ = std::make_shared<bool>(true);
    ++progress_;  // the push is done: the pull has a stretch of its own (its call has its own time limit)
    rpc_->call("get_changes_since", Json{{"p_user_id", userId}, {"p_since_timestamp", since}}, token.accessToken,
               config::SYNC_TIMEOUT_MS, pullLive_, [this, alive, userId, since, sweep, done](RpcAnswer answer) {
                 if (!alive.lock()) return;
                 if (!answer.ok) {
                   if (answer.timedOut) deps_.health.reportTimeout("pull");
                   log::error(kPrefix, "Error pulling changes:", answer.error);
                   return done(Status::failure("Failed to pull changes: " + answer.error));
                 }
                 if (accountId() != userId) return done(Status::failure("The account changed during the sync"));
                 if (since != kEpoch && answer.body.is_object() && answer.body.contains(kDeletionsCompleteKey) &&
                     answer.body[kDeletionsCompleteKey] == false) {
                   log::info(kPrefix, "The server's deletion log no longer reaches back to the last sync: "
                                      "pulling everything");
                   return pullSince(userId, kEpoch, true, done);
                 }
                 auto queued = queuedRecords(deps_.database);
                 if (!queued) return done(Status::failure(queued.error()));
                 PullScope scope;
                 scope.keepReplaced = deps_.keepReplaced;
                 scope.queued = std::move(queued).value();
                 auto applied = applyChanges(deps_.database, answer.body, scope, deps_.scheduler.nowMs());
                 if (!applied) {
                   log::error(kPrefix, "Error pulling server changes:", applied.error());
                   return done(Status::failure(applied.error()));
                 }
                 std::vector<std::string> replaced = std::move(applied.value().replacedScripts);
                 if (sweep) {
                   auto swept = removeRecordsGoneFromServer(deps_.database, answer.body, scope, userId,
                                                            deps_.scheduler.nowMs());
                   if (!swept) return done(Status::failure(swept.error()));
                   replaced.insert(replaced.end(), swept.value().replacedScripts.begin(),
                                   swept.value().replacedScripts.end());
                 }
                 announceReplacedScripts(replaced);
                 if (answer.body.contains(kServerTimeKey) && answer.body[kServerTimeKey].is_string()) {
                   const Json state{{"id", lastSyncKey(userId)},
                                    {"lastSyncAt", answer.body[kServerTimeKey]},
                                    {"lastSyncUserId", userId}};
                   const store::WriteOutcome written = deps_.database.write(
                       [&](store::Writer& writer) { writer.put(Collection::SyncState, state); });
                   if (!written.status) return done(Status::failure(written.status.error()));
                 }
                 log::info(kPrefix, "Successfully pulled and applied server changes");
                 done(ok());
               });
  });
}

void SyncEngine::finishFullSync(Status outcome) {
  fullSyncRunning_ = false;
  if (fullSyncBound_ != 0) deps_.scheduler.cancel(fullSyncBound_);
  fullSyncBound_ = 0;
  if (outcome) {
    log::info(kPrefix, "Full sync completed successfully");
  } else {
    log::error(kPrefix, "Full sync failed:", outcome.error());
  }
  // After a reported time-out only the completion is news (the interface reloads the project tree).
  if (!fullSyncAnswered_ || outcome) {
    Json event{{"phase", outcome ? "completed" : "failed"}, {"initial", fullSyncInitial_}};
    if (!outcome) event["error"] = outcome.error();
    deps_.events.emit("sync.fullSync", event);
  }
  announceStatus();
  auto waiters = std::move(fullSyncWaiters_);
  fullSyncWaiters_.clear();
  for (auto& waiter : waiters) waiter(outcome);
}

}  // namespace varlune::sync
