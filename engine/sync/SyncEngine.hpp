// The sync engine: copies the change queue to the signed-in account's cloud tables (push runs) and brings the
// account's rows from other devices back (the pull inside a full sync). Runs on the engine loop; every backend call
// goes through the shared HttpTransport with its own time limit and answers later, so the loop never waits.
//
// Invariants:
// 1. Pushes go only for a signed-in account whose session the server has confirmed in this run, and only items
//    queued under that account (or under the anonymous writer, whose items the hand-over gives to the account).
// 2. One run at a time (the sync lock); requests are coalesced on the scheduler (SYNC_DEBOUNCE_TIME after the last).
// 3. An item is removed only when its outcome is known for the very snapshot it sent: a record written again while
//    its push was in flight keeps its newer item and stays "pending".
// 4. A pull never overwrites a local record that still has queued changes, nor deletes one.
// 5. When a run ends (or times out), its requests still in flight are cancelled: their answers are ignored.
#pragma once

#include "engine/account/AuthService.hpp"
#include "engine/account/ConnectionHealth.hpp"
#include "engine/account/HttpTransport.hpp"
#include "engine/account/CloudSettings.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/Database.hpp"
#include "engine/sync/ChangeQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varlune::sync {

class SyncRun;

class SyncEngine {
 public:
  // Keeps the local text of a script that lost a conflict, before the server's copy replaces it; answers the id
  // of the version that holds it.
  using ConflictKeeper = std::function<Result<std::string>(const Json& localRecord)>;
  using Done = std::function<void(Status)>;

  struct Dependencies {
    store::Database& database;
    ChangeQueue& queue;
    Scheduler& scheduler;
    EventSink& events;
    account::HttpTransport& http;
    account::CloudSettings settings;
    account::AuthService& auth;
    account::ConnectionHealth& health;
    ConflictKeeper keepConflict;
  };

  explicit SyncEngine(Dependencies dependencies);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  // Connects the triggers: queue flushes and the connection coming back. Logs "[Sync] Sync manager initialized".
  void start();

  // The indicator's data (see sync.ts): counts, failed items, connection, runs in progress, lastSyncAt.
  Json status();
  // The newest queue items first, at most limit.
  Json recentItems(int limit);
  // Asks for a push run, coalesced with other requests; false when no account is signed in.
  bool requestRun();

  // Push then pull, bounded by limitMs when it is above 0; "sync.fullSync" events tell its phases.
  void fullSync(bool initial, std::int64_t limitMs, Done done);

  // For tests and the benchmark: one push run now (no debounce), answered when it ends.
  void runNow(Done done);
  bool runInProgress() const;
  bool fullSyncInProgress() const { return fullSyncRunning_; }
  // The key in sync_state under which the account's last pull time is kept.
  static std::string lastSyncKey(const std::string& userId);

 private:
  friend class SyncRun;
  void startRun(Done done);
  void runEnded(Status outcome, Done done);
  void announceStatus();
  std::optional<std::string> accountId() const;

  Dependencies deps_;
  Debouncer debounce_;
  std::shared_ptr<SyncRun> run_;
  bool fullSyncRunning_ = false;
  Scheduler::TimerId wake_ = 0;
  Json lastAnnounced_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varlune::sync
