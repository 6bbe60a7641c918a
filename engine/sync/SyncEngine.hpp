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
#include "engine/sync/CloudRpc.hpp"
#include "engine/sync/PushPlan.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varlune::sync {

struct SyncRun;
struct SliceFeed;
struct UpsertSlice;
struct AnsweredSlice;
struct Settlements;

class SyncEngine {
 public:
  // Keeps the local text of a script that lost a conflict, before the server's copy replaces it; answers the id
  // of the version that holds it.
  using ConflictKeeper = std::function<Result<std::string>(const Json& localRecord)>;
  using Done = std::function<void(Status)>;
  using ReplacedKeeper = std::function<Status(const Json& localScript)>;
  // Told, after a pull committed, of the scripts whose stored text it changed or removed.
  using ScriptsReplaced = std::function<void(const std::vector<std::string>& scriptIds)>;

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
    ScriptsReplaced scriptsReplaced;
    // Keeps the local text of a note that lost a conflict as a marked copy of the note; answers the copy's id.
    ConflictKeeper keepNoteConflict;
    // Keeps a script's text before a pull replaces it, as a version, unless its history already holds that text.
    ReplacedKeeper keepReplaced;
  };

  explicit SyncEngine(Dependencies dependencies);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  // Connects the queue's push requests. Logs "[Sync] Sync manager initialized".
  void start();
  // The connection changed: back online requests a run.
  void onConnectionChanged(account::ConnectionState state);
  // The account's session was confirmed (a full sync follows), or the start-up could not confirm it.
  void onSessionSettled(const std::string& userId, bool atStartUp, bool confirmed);

  // The indicator's data (see sync.ts): counts, failed items, connection, runs in progress, lastSyncAt.
  Json status();
  // The newest queue items first, at most limit.
  Json recentItems(int limit);
  // Asks for a push run, coalesced with other requests; false when no account is signed in.
  bool requestRun();

  // Flush, orphans, compaction, push, pull. After limitMs (when above 0) the caller is answered with a failure
  // while the sync goes on; "sync.fullSync" events tell its phases.
  void fullSync(bool initial, std::int64_t limitMs, Done done);

  // Brings other devices' changes while the program runs: a push and a pull (a full sync without a time limit), for
  // an account that has completed its first sync, while online and when no full sync runs. `focused`: asked by
  // the interface when its window gains focus, at most once per SYNC_FOCUS_PULL_MIN_GAP_MS; the schedule asks
  // every SYNC_PULL_INTERVAL_MS. False when no pull was started.
  bool pullNow(bool focused);

  // One push run now (no debounce), answered when it ends; a run already under way is followed by this one.
  void runNow(Done done);
  bool runInProgress() const { return run_ != nullptr; }
  bool fullSyncInProgress() const { return fullSyncRunning_; }
  // The key in sync_state under which the account's last pull time is kept.
  static std::string lastSyncKey(const std::string& userId);

 private:
  void startRun(std::vector<Done> waiters, bool pauseBetweenSteps);
  void beginPush(const std::shared_ptr<SyncRun>& run);
  void pushStep(const std::shared_ptr<SyncRun>& run);
  static std::size_t nextUpsertStage(const SyncRun& run, std::size_t stage);
  void pushUpserts(const std::shared_ptr<SyncRun>& run, std::size_t stage);
  void fillWindow(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed);
  void sendSlice(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed,
                 const UpsertSlice& slice, std::size_t bytes);
  void settleSoon(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed);
  void pushDeletes(const std::shared_ptr<SyncRun>& run);
  void stepDone(const std::shared_ptr<SyncRun>& run);
  void pushDeletesWhenSettled(const std::shared_ptr<SyncRun>& run);
  void settleUpserts(const std::shared_ptr<SyncRun>& run, const std::vector<AnsweredSlice>& answered,
                     std::function<void()> settled);
  void writeSettlements(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<Settlements>& settlements,
                        std::function<void()> settled);
  void settleDeletes(const std::shared_ptr<SyncRun>& run, const std::vector<std::size_t>& indexes,
                     const RpcAnswer& answer);
  void fetchConflicted(const std::shared_ptr<SyncRun>& run);
  // Tells the application and the interface ("sync.scriptsReplaced") which scripts a pull rewrote.
  void announceReplacedScripts(const std::vector<std::string>& scriptIds);
  void finishRun(const std::shared_ptr<SyncRun>& run, Status outcome);
  void pull(const std::string& userId, Done done);
  void pullSince(const std::string& userId, const std::string& since, bool sweep, Done done);
  void finishFullSync(Status outcome);
  void requeueOrphans();
  void scheduleWake(std::int64_t at);
  void schedulePull();
  // The full sync's time limit passed: a sync still making progress goes on (and says how far it is), a stalled
  // one is reported as failed.
  void onFullSyncBound();
  void announceSoon();
  void announceStatus();
  std::optional<std::string> accountId() const;
  std::optional<std::string> anonymousId();

  Dependencies deps_;
  std::unique_ptr<CloudRpc> rpc_;
  Debouncer debounce_;
  std::shared_ptr<SyncRun> run_;
  std::vector<Done> nextRunWaiters_;
  bool rerunRequested_ = false;
  bool fullSyncRunning_ = false;
  bool fullSyncAnswered_ = false;
  bool fullSyncInitial_ = false;
  std::vector<Done> fullSyncWaiters_;
  Scheduler::TimerId fullSyncBound_ = 0;
  std::int64_t fullSyncLimitMs_ = 0;
  std::size_t progress_ = 0;          // records settled and pulls answered, ever: what the time limit looks at
  std::size_t progressAtBound_ = 0;
  Scheduler::TimerId pullTimer_ = 0;
  std::int64_t lastPullAt_ = 0;
  std::shared_ptr<bool> pullLive_;
  Scheduler::TimerId wake_ = 0;
  std::int64_t wakeAt_ = 0;
  Scheduler::TimerId announceTimer_ = 0;
  Json lastAnnounced_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varlune::sync
