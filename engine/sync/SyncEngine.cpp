#include "engine/sync/SyncEngine.hpp"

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

constexpr const char* kPrefix = "[Sync]";
constexpr const char* kEpoch = "1970-01-01T00:00:00Z";
constexpr std::int64_t kAnnounceDelayMs = 250;

const char* connectionName(account::ConnectionState state) {
  switch (state) {
    case account::ConnectionState::Online: return "online";
    case account::ConnectionState::Degraded: return "degraded";
    default: return "offline";
  }
}

enum class Failure { Transient, ForeignKey, Permanent };

// A note changed in place goes up whole: the server judges it against its base like any edit, and a note another
// device deleted meanwhile comes back with the writer's words instead of being refused for ever as incomplete.
void sendNotesWhole(store::Database& database, PushPlan& plan) {
  for (RecordPush& record : plan.records) {
    if (record.kind != PushKind::Upsert || record.localModifiedAt || record.collection != Collection::Notes) continue;
    auto local = database.get(Collection::Notes, record.recordId);
    if (!local || !local.value() || !(*local.value()).contains("localModifiedAt")) continue;
    const Json& note = *local.value();
    Json wire = toWire(note);
    // The base is the one the partial change was built on.
    const Json partial = Json::parse(record.wireText, nullptr, false);
    if (partial.is_object() && partial.contains(kServerVersionColumn)) {
      wire[kServerVersionColumn] = partial[kServerVersionColumn];
    } else {
      wire.erase(std::string(kServerVersionColumn));
    }
    record.wireText = wire.dump(-1, ' ', false, Json::error_handler_t::replace);
    record.wireBytes = record.wireText.size();
    record.localModifiedAt = note["localModifiedAt"].get<std::int64_t>();
  }
}

}  // namespace

// One upsert call: records of one table.
struct UpsertSlice {
  Collection collection;
  std::vector<std::size_t> records;  // indexes into the plan
};

struct AnsweredSlice {
  const UpsertSlice* slice;
  RpcAnswer answer;
};

// One push run: the plan it sends, its steps, and the flag that drops late answers once it has ended.
struct SyncRun {
  std::shared_ptr<bool> live = std::make_shared<bool>(true);
  std::vector<SyncEngine::Done> waiters;
  bool pauseBetweenSteps = true;
  std::string accountId;
  std::string token;
  PushPlan plan;
  std::vector<std::vector<std::size_t>> steps;
  std::size_t step = 0;
  std::vector<std::vector<UpsertSlice>> upsertStages;  // this step's upsert slices, by push stage
  std::map<Collection, std::vector<std::size_t>> deleteTables;
  bool upsertsAnswered = false;  // every upsert slice of this step has answered
  std::size_t settling = 0;      // settlements of this step still being written
  std::size_t synced = 0;
  std::size_t failed = 0;
  std::set<RecordKey> conflicted;
  std::optional<std::string> conflictSince;  // the earliest server time among the conflicts
  std::optional<std::int64_t> nextRetryAt;
};

SyncEngine::SyncEngine(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      rpc_(std::make_unique<CloudRpc>(deps_.settings, deps_.http)),
      debounce_(deps_.scheduler, config::SYNC_DEBOUNCE_TIME) {}

SyncEngine::~SyncEngine() {
  *alive_ = false;
  if (run_) *run_->live = false;
  if (pullLive_) *pullLive_ = false;
  // The queue outlives the engine and flushes once more when it closes: nothing of this engine may be called then.
  deps_.queue.setPushRequester({});
  deps_.queue.setOfflineCheck({});
  for (auto timer : {wake_, announceTimer_, fullSyncBound_, pullTimer_}) {
    if (timer != 0) deps_.scheduler.cancel(timer);
  }
}

void SyncEngine::start() {
  std::weak_ptr<bool> alive = alive_;
  deps_.queue.setPushRequester([this, alive] {
    if (!alive.lock()) return;
    requestRun();
    announceSoon();
  });
  deps_.queue.setOfflineCheck([this] { return deps_.health.state() == account::ConnectionState::Offline; });
  schedulePull();
  log::info(kPrefix, "Sync manager initialized");
}

void SyncEngine::schedulePull() {
  std::weak_ptr<bool> alive = alive_;
  pullTimer_ = deps_.scheduler.schedule(config::SYNC_PULL_INTERVAL_MS, [this, alive] {
    if (!alive.lock()) return;
    pullTimer_ = 0;
    pullNow(false);
    schedulePull();
  });
}

bool SyncEngine::pullNow(bool focused) {
  const auto user = accountId();
  if (!deps_.settings.configured() || !user || fullSyncRunning_) return false;
  if (deps_.health.state() == account::ConnectionState::Offline) return false;
  const std::int64_t now = deps_.scheduler.nowMs();
  if (focused && lastPullAt_ != 0 && now - lastPullAt_ < config::SYNC_FOCUS_PULL_MIN_GAP_MS) return false;
  // Only after the account's first sync: the one at start-up or sign-in comes first and says how it went.
  auto state = deps_.database.get(Collection::SyncState, lastSyncKey(*user));
  if (!state || !state.value()) return false;
  log::info(kPrefix, focused ? "Pulling changes: the window gained focus" : "Pulling changes on schedule");
  fullSync(false, 0, [](Status outcome) {
    if (!outcome) log::error(kPrefix, "Pull of other devices' changes failed:", outcome.error());
  });
  return true;
}

void SyncEngine::onConnectionChanged(account::ConnectionState state) {
  if (state == account::ConnectionState::Offline) {
    log::info(kPrefix, "Connection lost - queuing changes");
  } else if (state == account::ConnectionState::Online || state == account::ConnectionState::Degraded) {
    log::info(kPrefix, "Connection restored - processing sync queue");
    requestRun();
  }
  announceSoon();
}

void SyncEngine::onSessionSettled(const std::string& userId, bool atStartUp, bool confirmed) {
  if (!deps_.settings.configured()) return;
  if (!confirmed) {
    // A start without the server: the writer works on local data and is told so once.
    log::error("[StatePersistence]", "Initial cloud sync failed:", "the session could not be confirmed");
    deps_.events.emit("sync.fullSync",
                      Json{{"phase", "failed"}, {"initial", true}, {"error", "The server could not be reached"}});
    return;
  }
  log::info("[StatePersistence]", "Syncing data from cloud for authenticated user " + userId);
  fullSync(atStartUp, config::SYNC_TIMEOUT_MS, [](Status outcome) {
    if (outcome) {
      log::info("[StatePersistence]", "Cloud sync completed successfully");
    } else {
      log::error("[StatePersistence]", "Cloud sync failed:", outcome.error());
    }
  });
}

std::string SyncEngine::lastSyncKey(const std::string& userId) { return "lastSyncAt:" + userId; }

std::optional<std::string> SyncEngine::accountId() const {
  if (!deps_.auth.isAuthenticated() || !deps_.auth.currentUser()) return std::nullopt;
  return deps_.auth.currentUser()->id;
}

std::optional<std::string> SyncEngine::anonymousId() {
  auto value = deps_.database.getValue(store::KeyValueStore::kAnonymousUserIdKey);
  if (!value) return std::nullopt;
  return value.value();
}

// ---- status ----------------------------------------------------------------------------------------------------

Json SyncEngine::status() {
  auto counts = queueCounts(deps_.database);
  Json answer = counts ? counts.value() : Json{{"pending", 0}, {"failed", 0}, {"failedItems", Json::array()}};
  if (!counts) log::error(kPrefix, "Error reading the sync queue:", counts.error());
  answer["connection"] = connectionName(deps_.health.state());
  answer["syncInProgress"] = runInProgress() || fullSyncRunning_;
  answer["fullSyncInProgress"] = fullSyncRunning_;
  // How far the push under way is (a large first sync takes a while).
  if (run_ && !run_->plan.records.empty()) {
    answer["progress"] = Json{{"done", run_->synced + run_->failed}, {"total", run_->plan.records.size()}};
  }
  answer["lastSyncAt"] = nullptr;
  if (auto account = accountId()) {
    auto state = deps_.database.get(Collection::SyncState, lastSyncKey(*account));
    if (state && state.value() && state.value()->contains("lastSyncAt")) {
      answer["lastSyncAt"] = (*state.value())["lastSyncAt"];
    }
  }
  return answer;
}

Json SyncEngine::recentItems(int limit) {
  auto items = newestItems(deps_.database, limit);
  if (!items) {
    log::error(kPrefix, "Error reading the sync queue:", items.error());
    return Json{{"items", Json::array()}};
  }
  return items.value();
}

void SyncEngine::announceSoon() {
  if (announceTimer_ != 0) return;
  std::weak_ptr<bool> alive = alive_;
  announceTimer_ = deps_.scheduler.schedule(kAnnounceDelayMs, [this, alive] {
    if (!alive.lock()) return;
    announceTimer_ = 0;
    announceStatus();
  });
}

void SyncEngine::announceStatus() {
  Json now = status();
  if (now == lastAnnounced_) return;
  lastAnnounced_ = now;
  deps_.events.emit("sync.changed", now);
}

// ---- triggers and the lock ---------------------------------------------------------------------------------------

bool SyncEngine::requestRun() {
  if (!accountId()) return false;
  if (run_) {
    rerunRequested_ = true;  // the run under way may have read the queue before this change
    return true;
  }
  // Requests within SYNC_DEBOUNCE_TIME of the first one join its run; a later request does not push the run back,
  // so a writer who keeps typing (a flush every few hundred ms) still sees their work go up.
  if (debounce_.pending()) return true;
  std::weak_ptr<bool> alive = alive_;
  debounce_.request([this, alive] {
    if (alive.lock()) startRun({}, true);
  });
  return true;
}

void SyncEngine::runNow(Done done) {
  std::vector<Done> waiters;
  if (done) waiters.push_back(std::move(done));
  startRun(std::move(waiters), false);
}

void SyncEngine::scheduleWake(std::int64_t at) {
  if (wake_ != 0 && wakeAt_ <= at) return;
  if (wake_ != 0) deps_.scheduler.cancel(wake_);
  wakeAt_ = at;
  std::weak_ptr<bool> alive = alive_;
  wake_ = deps_.scheduler.schedule(std::max<std::int64_t>(at - deps_.scheduler.nowMs(), 0), [this, alive] {
    if (!alive.lock()) return;
    wake_ = 0;
    requestRun();
  });
}

void SyncEngine::startRun(std::vector<Done> waiters, bool pauseBetweenSteps) {
  if (run_) {
    // The lock is held: this run follows the one under way.
    for (auto& waiter : waiters) nextRunWaiters_.push_back(std::move(waiter));
    if (waiters.empty()) rerunRequested_ = true;
    return;
  }
  const auto endAt = [&](Status outcome) {
    for (auto& waiter : waiters) waiter(outcome);
  };
  if (deps_.health.state() == account::ConnectionState::Offline) {
    log::info(kPrefix, "Skipping sync - connection is offline");
    return endAt(ok());
  }
  if (!deps_.settings.configured()) {
    log::info(kPrefix, "Skipping sync - Supabase not configured");
    return endAt(ok());
  }
  const auto account = accountId();
  if (!account || !deps_.auth.sessionValidated()) {
    log::info(kPrefix, "No authenticated user, keeping items in queue");
    return endAt(ok());
  }
  if (deps_.health.state() == account::ConnectionState::Degraded) {
    log::info(kPrefix, "Proceeding with sync - connection is degraded (slow but available)");
  }
  auto run = std::make_shared<SyncRun>();
  run->waiters = std::move(waiters);
  run->pauseBetweenSteps = pauseBetweenSteps;
  run->accountId = *account;
  run_ = run;
  rerunRequested_ = false;
  announceSoon();
  std::weak_ptr<bool> alive = alive_;
  deps_.auth.accessToken([this, alive, run](account::TokenOutcome token) {
    if (!alive.lock() || !*run->live) return;
    if (!token.ok) {
      if (token.timedOut) deps_.health.reportTimeout("sync-token");
      return finishRun(run, Status::failure(token.error.empty() ? "No access token" : token.error));
    }
    run->token = token.accessToken;
    beginPush(run);
  });
}

// ---- the push ---------------------------------------------------------------------------------------------------

void SyncEngine::beginPush(const std::shared_ptr<SyncRun>& run) {
  deps_.queue.flush();
  auto items = deps_.database.findInWriteOrder(Collection::SyncQueue);
  if (!items) {
    log::error(kPrefix, "Error processing sync queue:", items.error());
    return finishRun(run, Status::failure(items.error()));
  }
  std::vector<Json>& all = items.value();
  if (all.empty()) {
    log::info(kPrefix, "Sync queue is empty");
    return finishRun(run, ok());
  }
  // Items that failed for a passing reason get a fresh start now that the backend answers; parked ones do not.
  std::vector<Json*> reset;
  for (Json& item : all) {
    if (item.value("retryCount", 0) >= config::MAX_RETRY_COUNT && !item.value("parked", false)) reset.push_back(&item);
  }
  if (!reset.empty()) {
    log::info(kPrefix, fmt::format("Reset retry count for {} failed items (retrying now that sync is available)",
                                   reset.size()));
    const store::WriteOutcome written = deps_.database.write([&](store::Writer& writer) {
      for (Json* item : reset) {
        (*item)["retryCount"] = 0;
        item->erase("lastAttempt");
        item->erase("error");
        writer.put(Collection::SyncQueue, *item);
      }
    });
    if (!written.status) log::error(kPrefix, "Error resetting failed items:", written.status.error());
  }

  run->plan = planPush(all, PlanInput{run->accountId, anonymousId(), deps_.scheduler.nowMs()});
  all.clear();
  sendNotesWhole(deps_.database, run->plan);
  if (run->plan.records.empty()) {
    if (run->plan.nextEligibleAt) {
      const auto seconds = (*run->plan.nextEligibleAt - deps_.scheduler.nowMs() + 500) / 1000;
      log::info(kPrefix, fmt::format("{} items waiting for retry (next in {}s)", run->plan.waiting, seconds));
      scheduleWake(*run->plan.nextEligibleAt);
    }
    return finishRun(run, ok());
  }
  const std::size_t count = run->plan.records.size();
  // Runs in the background go in steps with pauses between them; the full sync, which the writer waits for, sends
  // all its slices at once, table after table.
  const bool throttled = run->pauseBetweenSteps && count > static_cast<std::size_t>(config::SYNC_THROTTLE_THRESHOLD);
  const std::size_t stepSize = throttled ? static_cast<std::size_t>(config::SYNC_THROTTLE_BATCH_SIZE) : count;
  for (std::size_t start = 0; start < count; start += stepSize) {
    std::vector<std::size_t> step;
    for (std::size_t i = start; i < std::min(count, start + stepSize); ++i) step.push_back(i);
    run->steps.push_back(std::move(step));
  }
  if (throttled) {
    log::info(kPrefix, fmt::format("Large queue detected ({} items) - using throttled sync", count));
    log::info(kPrefix, fmt::format("Throttled sync: {} batches of {} items", run->steps.size(), stepSize));
  } else {
    log::info(kPrefix,
              fmt::format("Processing {} items using BULK sync ({} waiting for backoff)", count, run->plan.waiting));
  }
  if (run->plan.nextEligibleAt) scheduleWake(*run->plan.nextEligibleAt);
  pushStep(run);
}

void SyncEngine::pushStep(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  if (run->step >= run->steps.size()) return fetchConflicted(run);
  if (deps_.health.state() == account::ConnectionState::Offline) {
    log::info(kPrefix, "Went offline during throttled sync, pausing");
    return finishRun(run, ok());
  }
  if (accountId() != run->accountId) return finishRun(run, Status::failure("The account changed during the sync"));
  run->upsertStages.assign(kPushStages, {});
  run->deleteTables.clear();
  run->upsertsAnswered = false;
  std::map<Collection, std::vector<std::size_t>> upserts;
  for (const std::size_t index : run->steps[run->step]) {
    const RecordPush& record = run->plan.records[index];
    (record.kind == PushKind::Delete ? run->deleteTables : upserts)[record.collection].push_back(index);
  }
  for (const Collection collection : kPushOrder) {
    const auto found = upserts.find(collection);
    if (found == upserts.end()) continue;
    for (auto& records : sliceUpserts(run->plan.records, found->second)) {
      run->upsertStages[pushStage(collection)].push_back(UpsertSlice{collection, std::move(records)});
    }
  }
  pushUpserts(run, 0);
}

// The slices of one push stage, whatever their table, sent a few at a time so that a large push never floods the
// backend (or a slow uplink) into time-outs: at most SYNC_MAX_SLICES_IN_FLIGHT slices and SYNC_MAX_BYTES_IN_FLIGHT
// of text, and always at least one slice.
struct SliceFeed {
  std::vector<UpsertSlice> slices;
  std::size_t next = 0;
  std::size_t outstanding = 0;
  std::size_t inFlight = 0;
  std::size_t bytesInFlight = 0;
  std::size_t stage = 0;
  std::vector<AnsweredSlice> answered;  // not settled yet
};

namespace {

std::size_t bytesOf(const UpsertSlice& slice, const PushPlan& plan) {
  std::size_t bytes = 0;
  for (const std::size_t index : slice.records) bytes += plan.records[index].wireBytes;
  return bytes;
}

}  // namespace

std::size_t SyncEngine::nextUpsertStage(const SyncRun& run, std::size_t stage) {
  while (stage < run.upsertStages.size() && run.upsertStages[stage].empty()) ++stage;
  return stage;
}

void SyncEngine::pushUpserts(const std::shared_ptr<SyncRun>& run, std::size_t stage) {
  if (!*run->live) return;
  stage = nextUpsertStage(*run, stage);
  if (stage >= run->upsertStages.size()) {
    run->upsertsAnswered = true;
    return pushDeletesWhenSettled(run);
  }
  auto feed = std::make_shared<SliceFeed>();
  feed->slices = std::move(run->upsertStages[stage]);
  feed->outstanding = feed->slices.size();
  feed->stage = stage;
  fillWindow(run, feed);
}

void SyncEngine::fillWindow(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed) {
  const auto maxSlices = static_cast<std::size_t>(config::SYNC_MAX_SLICES_IN_FLIGHT);
  const auto maxBytes = static_cast<std::size_t>(config::SYNC_MAX_BYTES_IN_FLIGHT);
  while (*run->live && feed->next < feed->slices.size() && feed->inFlight < maxSlices) {
    const UpsertSlice& slice = feed->slices[feed->next];
    const std::size_t bytes = bytesOf(slice, run->plan);
    if (feed->inFlight > 0 && feed->bytesInFlight + bytes > maxBytes) return;
    ++feed->next;
    ++feed->inFlight;
    feed->bytesInFlight += bytes;
    sendSlice(run, feed, slice, bytes);
  }
}

void SyncEngine::sendSlice(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed,
                           const UpsertSlice& slice, std::size_t bytes) {
  std::weak_ptr<bool> alive = alive_;
  const std::string tableName(store::nameOf(slice.collection));
  rpc_->callWithBody("bulk_upsert_with_conflict_resolution",
                     upsertParameters(tableName, run->plan.records, slice.records), run->token,
                     config::SYNC_TIMEOUT_MS, run->live,
                     [this, alive, run, feed, &slice, bytes, tableName](RpcAnswer answer) {
                       if (!alive.lock()) return;
                       if (answer.ok && answer.body.contains("summary")) {
                         const Json& summary = answer.body["summary"];
                         log::info(kPrefix, fmt::format("Bulk upsert {}: {} updated, {} conflicts, {} errors",
                                                        tableName, summary.value("updated", 0),
                                                        summary.value("conflicts", 0), summary.value("errors", 0)));
                       } else if (!answer.ok) {
                         log::error(kPrefix, fmt::format("Bulk upsert error for {}:", tableName), answer.error);
                       }
                       // The next slices leave before this answer is settled: the backend does not wait on local
                       // writes.
                       --feed->inFlight;
                       feed->bytesInFlight -= bytes;
                       fillWindow(run, feed);
                       feed->answered.push_back(AnsweredSlice{&slice, std::move(answer)});
                       settleSoon(run, feed);
                     });
}

// Answers are gathered for a moment and settled together: each settling transaction ends in a disk sync, and one
// per slice held the loop (and with it the sending of the next slices) for milliseconds each time. Once every slice
// of the stage has answered there is nothing to wait for: the next stage leaves (its rows need this stage's rows on
// the server, not settled in the local store), then this one settles while the backend works.
void SyncEngine::settleSoon(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed) {
  std::weak_ptr<bool> alive = alive_;
  auto settle = [this, alive, run, feed] {
    if (!alive.lock() || feed->answered.empty()) return;
    std::vector<AnsweredSlice> answered = std::move(feed->answered);
    feed->answered.clear();
    feed->outstanding -= answered.size();
    ++run->settling;
    if (feed->outstanding == 0) pushUpserts(run, feed->stage + 1);
    settleUpserts(run, answered, [this, run] {
      --run->settling;
      pushDeletesWhenSettled(run);
    });
  };
  if (feed->answered.size() == feed->outstanding) return deps_.scheduler.post(std::move(settle));
  if (feed->answered.size() == 1) deps_.scheduler.schedule(config::SYNC_SETTLE_GATHER_MS, std::move(settle));
}

// The deletes wait for every upsert of the step to be settled: the run's counts and conflicts must be whole by its
// end.
void SyncEngine::pushDeletesWhenSettled(const std::shared_ptr<SyncRun>& run) {
  if (run->upsertsAnswered && run->settling == 0) pushDeletes(run);
}

void SyncEngine::pushDeletes(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  if (run->deleteTables.empty()) return stepDone(run);
  auto outstanding = std::make_shared<std::size_t>(run->deleteTables.size());
  std::weak_ptr<bool> alive = alive_;
  for (const auto& [collection, indexes] : run->deleteTables) {
    Json ids = Json::array();
    for (const std::size_t index : indexes) ids.push_back(run->plan.records[index].recordId);
    const std::string tableName(store::nameOf(collection));
    rpc_->call("bulk_delete", Json{{"p_table_name", tableName}, {"p_ids", std::move(ids)}}, run->token,
               config::SYNC_TIMEOUT_MS, run->live,
               [this, alive, run, indexes, outstanding, tableName](RpcAnswer answer) {
                 if (!alive.lock()) return;
                 if (answer.ok) {
                   log::info(kPrefix, fmt::format("Bulk delete {}: {}/{} deleted", tableName,
                                                  answer.body.value("deleted", 0), answer.body.value("requested", 0)));
                 } else {
                   log::error(kPrefix, fmt::format("Bulk delete error for {}:", tableName), answer.error);
                 }
                 settleDeletes(run, indexes, answer);
                 if (--*outstanding == 0) stepDone(run);
               });
  }
}

void SyncEngine::stepDone(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  ++run->step;
  announceSoon();
  if (run->pauseBetweenSteps && run->step < run->steps.size()) {
    std::weak_ptr<bool> alive = alive_;
    deps_.scheduler.schedule(config::SYNC_THROTTLE_DELAY_MS, [this, alive, run] {
      if (alive.lock()) pushStep(run);
    });
    return;
  }
  pushStep(run);
}

// ---- settling ---------------------------------------------------------------------------------------------------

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

void SyncEngine::announceReplacedScripts(const std::vector<std::string>& scriptIds) {
  if (scriptIds.empty()) return;
  if (deps_.scriptsReplaced) deps_.scriptsReplaced(scriptIds);
  deps_.events.emit("sync.scriptsReplaced", Json{{"scriptIds", scriptIds}});
}

void SyncEngine::finishRun(const std::shared_ptr<SyncRun>& run, Status outcome) {
  if (!*run->live) return;
  *run->live = false;  // answers still on their way are dropped
  if (run_ == run) run_.reset();
  if (!run->plan.records.empty()) {
    log::info(kPrefix, fmt::format("Bulk sync queue processing complete: {} synced, {} failed", run->synced,
                                   run->failed));
  }
  if (run->nextRetryAt) scheduleWake(*run->nextRetryAt);
  announceStatus();
  for (auto& waiter : run->waiters) waiter(outcome);
  if (run_) return;  // a waiter started the next run
  if (!nextRunWaiters_.empty()) {
    auto waiters = std::move(nextRunWaiters_);
    nextRunWaiters_.clear();
    startRun(std::move(waiters), false);
  } else if (rerunRequested_) {
    rerunRequested_ = false;
    requestRun();
  }
}

// ---- the full sync ----------------------------------------------------------------------------------------------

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
