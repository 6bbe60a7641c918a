#include "engine/sync/SyncEngine.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/sync/SyncStatus.hpp"

namespace varlune::sync {
namespace {

constexpr const char* kPrefix = "[Sync]";

const char* connectionName(account::ConnectionState state) {
  switch (state) {
    case account::ConnectionState::Online: return "online";
    case account::ConnectionState::Degraded: return "degraded";
    default: return "offline";
  }
}

}  // namespace

class SyncRun {};

SyncEngine::SyncEngine(Dependencies dependencies)
    : deps_(std::move(dependencies)), debounce_(deps_.scheduler, config::SYNC_DEBOUNCE_TIME) {}

SyncEngine::~SyncEngine() {
  *alive_ = false;
  if (wake_ != 0) deps_.scheduler.cancel(wake_);
}

void SyncEngine::start() { log::info(kPrefix, "Sync manager initialized"); }

std::string SyncEngine::lastSyncKey(const std::string& userId) { return "lastSyncAt:" + userId; }

std::optional<std::string> SyncEngine::accountId() const {
  if (!deps_.auth.isAuthenticated() || !deps_.auth.currentUser()) return std::nullopt;
  return deps_.auth.currentUser()->id;
}

bool SyncEngine::runInProgress() const { return run_ != nullptr; }

Json SyncEngine::status() {
  auto counts = queueCounts(deps_.database);
  Json answer = counts ? counts.value() : Json{{"pending", 0}, {"failed", 0}, {"failedItems", Json::array()}};
  if (!counts) log::error(kPrefix, "Error reading the sync queue:", counts.error());
  answer["connection"] = connectionName(deps_.health.state());
  answer["syncInProgress"] = runInProgress() || fullSyncRunning_;
  answer["fullSyncInProgress"] = fullSyncRunning_;
  answer["lastSyncAt"] = nullptr;
  if (auto account = accountId()) {
    auto state = deps_.database.get(store::Collection::SyncState, lastSyncKey(*account));
    if (state && state.value() && state.value()->contains("lastSyncAt")) answer["lastSyncAt"] = (*state.value())["lastSyncAt"];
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

bool SyncEngine::requestRun() {
  if (!accountId()) return false;
  debounce_.request([this] { startRun({}); });
  return true;
}

void SyncEngine::startRun(Done done) {
  if (done) done(ok());
}

void SyncEngine::runNow(Done done) { startRun(std::move(done)); }

void SyncEngine::fullSync(bool, std::int64_t, Done done) {
  if (done) done(ok());
}

void SyncEngine::runEnded(Status outcome, Done done) {
  if (done) done(outcome);
}

void SyncEngine::announceStatus() {
  Json now = status();
  if (now == lastAnnounced_) return;
  lastAnnounced_ = now;
  deps_.events.emit("sync.changed", now);
}

}  // namespace varlune::sync
