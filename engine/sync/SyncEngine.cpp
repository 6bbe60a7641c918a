/*
 * Decides when a sync starts and keeps push runs to one at a time. Queue flushes, a restored
 * connection and the retry timer go through requestRun, which debounces them; startRun then takes
 * the lock by setting run_, fetches a token and hands over to beginPush, and finishRun releases
 * the lock and starts whatever was asked for meanwhile. Pulls take another path: the repeating
 * timer, a window focus or a settled session leads to fullSync. Timer and token callbacks check a
 * weak pointer to alive_ before they touch the engine, because they may fire after it is gone.
 */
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

// Milliseconds; status changes within this time of the first one share a single announcement.
constexpr std::int64_t kAnnounceDelayMs = 250;

const char* connectionName(account::ConnectionState state) {
  switch (state) {
    case account::ConnectionState::Online: return "online";
    case account::ConnectionState::Degraded: return "degraded";
    default: return "offline";
  }
}

}  // namespace

SyncEngine::SyncEngine(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      rpc_(std::make_unique<CloudRpc>(deps_.settings, deps_.http)),
      debounce_(deps_.scheduler, config::SYNC_DEBOUNCE_TIME) {}

SyncEngine::~SyncEngine() {
  *alive_ = false;
  // The token callback shares ownership of the run, so the run can outlive the engine; the cleared
  // flag is what tells late answers to stop.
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
  // This callback has no alive check of its own: it relies on the destructor replacing it.
  deps_.queue.setOfflineCheck([this] { return deps_.health.state() == account::ConnectionState::Offline; });
  schedulePull();
  log::info(kPrefix, "Sync manager initialized");
}

// The timer fires once and is armed again after each pull attempt, so a refused pull simply waits
// for the next interval.
void SyncEngine::schedulePull() {
  std::weak_ptr<bool> alive = alive_;
  pullTimer_ = deps_.scheduler.schedule(config::SYNC_PULL_INTERVAL_MS, [this, alive] {
    if (!alive.lock()) return;
    pullTimer_ = 0;
    pullNow(false);
    schedulePull();
  });
}

// True means that a sync was started, not that it succeeded. The minimum gap holds back focus
// pulls alone, and a lastPullAt_ of 0 lets the first one through.
bool SyncEngine::pullNow(bool focused) {
  const auto user = accountId();
  if (!deps_.settings.configured() || !user || fullSyncRunning_) return false;
  if (deps_.health.state() == account::ConnectionState::Offline) return false;
  const std::int64_t now = deps_.scheduler.nowMs();
  if (focused && lastPullAt_ != 0 && now - lastPullAt_ < config::SYNC_FOCUS_PULL_MIN_GAP_MS) return false;
  // Only after the account's first sync: the one at start-up or sign-in comes first and says how it went.
  auto state = deps_.database.get(Collection::SyncState, lastSyncKey(*user));
  // A failed read is treated like an account that has not synced yet: no pull.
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
    // A change from Online to Degraded lands here too; the extra request is absorbed by the
    // debounce or by the rerun flag.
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

// The key is per account (user u1 gives "lastSyncAt:u1"), so one account's sync time never passes
// for another's on the same device.
std::string SyncEngine::lastSyncKey(const std::string& userId) { return "lastSyncAt:" + userId; }

// Says who is signed in, not that the server has confirmed the session; startRun checks
// sessionValidated separately before it sends anything.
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
  // When the queue can't be read, zero counts keep the answer's shape for its readers.
  Json answer = counts ? counts.value() : Json{{"pending", 0}, {"failed", 0}, {"failedItems", Json::array()}};
  if (!counts) log::error(kPrefix, "Error reading the sync queue:", counts.error());
  answer["connection"] = connectionName(deps_.health.state());
  answer["syncInProgress"] = runInProgress() || fullSyncRunning_;
  answer["fullSyncInProgress"] = fullSyncRunning_;
  // How far the push under way is (a large first sync takes a while).
  if (run_ && !run_->plan.records.empty()) {
    // Failed records count as done: 30 synced and 2 failed out of 50 give done 32, total 50.
    answer["progress"] = Json{{"done", run_->synced + run_->failed}, {"total", run_->plan.records.size()}};
  }
  // Set to null first, so the field is present even when signed out or before the first sync.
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

// Later calls join the pending timer without pushing it back, so steady changes cannot hold off
// the announcement.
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
  // finishRun announces directly, so a timer still pending often finds the same status; comparing
  // keeps the event from being sent twice.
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

// Skips the debounce. `done` also gets ok when nothing was sent because the engine is offline, not
// configured or without a validated session, so ok does not prove that the queue is empty.
void SyncEngine::runNow(Done done) {
  std::vector<Done> waiters;
  if (done) waiters.push_back(std::move(done));
  startRun(std::move(waiters), false);
}

// One timer serves all retries and the earliest time wins: with a wake set for 5000, a request for
// 8000 is ignored and one for 3000 replaces it. A time already past fires with no delay.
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
    // Moving the callbacks out leaves the vector's size unchanged, so empty() still tells whether
    // anyone waits. Waiters get a run as soon as this one ends; a bare request goes through the
    // debounce again.
    if (waiters.empty()) rerunRequested_ = true;
    return;
  }
  // For the exits before the lock is taken: run_ is not set yet, so finishRun has nothing to
  // release and the waiters are answered here.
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
  // The lock is taken before the token is requested, so a trigger arriving during that wait joins
  // this run instead of starting a second one. Earlier rerun requests are covered by this run,
  // hence the reset below.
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

void SyncEngine::announceReplacedScripts(const std::vector<std::string>& scriptIds) {
  if (scriptIds.empty()) return;
  if (deps_.scriptsReplaced) deps_.scriptsReplaced(scriptIds);
  deps_.events.emit("sync.scriptsReplaced", Json{{"scriptIds", scriptIds}});
}

// The live flag makes a second call for the same run do nothing, so its waiters are answered once.
// The lock is released before the status is announced and the waiters are called, so the status no
// longer shows this run and a waiter may start another.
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
  // Callbacks left in nextRunWaiters_ stay there and are served when that run ends.
  if (run_) return;  // a waiter started the next run
  if (!nextRunWaiters_.empty()) {
    // The list is emptied before startRun, which may call these waiters at once, and they may
    // queue new ones.
    auto waiters = std::move(nextRunWaiters_);
    nextRunWaiters_.clear();
    startRun(std::move(waiters), false);
  } else if (rerunRequested_) {
    rerunRequested_ = false;
    requestRun();
  }
}

}  // namespace varlune::sync
