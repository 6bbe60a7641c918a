// The persistent change queue: every local write leaves a change item here (the collection sync_queue) so that the
// replication never forgets it, whoever is signed in and whether or not a network exists.
//
// An item is written in the same transaction as the change it describes (recordChange): once a write has returned,
// its item is on disk with it, and a kill can never leave a change (a delete above all) that the replication does
// not know of. What follows a commit is gathered: SYNC_BATCH_FLUSH_DELAY after the first commit (or at once after
// SYNC_MAX_BATCH_SIZE of them) the queue is compacted when it has grown beyond SYNC_QUEUE_COMPACTION_THRESHOLD items
// (one item per record, the latest snapshot wins) and one push run is requested. A queue failure never fails the
// local write that caused it: the record stays "pending" and the full sync queues it again.
//
// The store calls recordChange through its ChangeRecorder interface, so the store does not depend on this layer.
// Runs on the engine loop; the timer goes through the Scheduler.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/ChangeRecorder.hpp"
#include "engine/store/Database.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varlune::sync {

using store::Json;

class ChangeQueue final : public store::ChangeRecorder {
 public:
  // The anonymous user's id, when one exists; that user's preferences are never queued.
  using AnonymousUserId = std::function<std::optional<std::string>()>;

  ChangeQueue(store::Database& database, Scheduler& scheduler, AnonymousUserId anonymousUserId);
  // Every item is already on disk; only the gathering timer is cancelled.
  ~ChangeQueue() override;
  ChangeQueue(const ChangeQueue&) = delete;
  ChangeQueue& operator=(const ChangeQueue&) = delete;

  Status enqueueChange(std::string_view collection, std::string_view recordId, store::ChangeOperation operation,
                       std::optional<Json> data) override;
  Status recordChange(store::Writer& writer, std::string_view collection, std::string_view recordId,
                      store::ChangeOperation operation, std::optional<Json> data) override;
  void changesCommitted() override;

  // Ends the gathering now: compacts the queue when it has grown too large and requests a push run unless offline.
  void flush();
  // Keeps only the latest item of each record and account; returns how many items were removed. A kept partial
  // snapshot (one without localModifiedAt) takes the fields of the snapshots queued before it, so a partial update
  // onto an unpushed create never leaves an incomplete record.
  std::size_t compact();

  // Called after a successful flush unless the connection is offline (set by the sync engine).
  void setPushRequester(std::function<void()> requestPush) { requestPush_ = std::move(requestPush); }
  void setOfflineCheck(std::function<bool()> isOffline) { isOffline_ = std::move(isOffline); }
  // Who is writing now (the account, or the anonymous writer): each item carries it, so that an item is only ever
  // pushed for the account it was written under.
  void setWriterId(std::function<std::optional<std::string>()> writerId) { writerId_ = std::move(writerId); }

  // Commits with items since the last flush.
  std::size_t pendingBatchSize() const { return committed_; }
  bool flushScheduled() const { return timer_ != 0; }

  // The id of a change item: collection, record id, time and five random base-36 characters, joined by hyphens;
  // a record id too long for the item's 100-character id is shortened (the item keeps it whole as documentId).
  static std::string itemId(std::string_view collection, std::string_view recordId, std::int64_t nowMs);

 private:
  // The item for a change, or nothing when it is not replicated (an anonymous writer's preferences).
  std::optional<Json> itemFor(std::string_view collection, std::string_view recordId,
                              store::ChangeOperation operation, std::optional<Json> data);

  store::Database& database_;
  Scheduler& scheduler_;
  AnonymousUserId anonymousUserId_;
  std::function<void()> requestPush_;
  std::function<bool()> isOffline_;
  std::function<std::optional<std::string>()> writerId_;
  std::size_t committed_ = 0;
  Scheduler::TimerId timer_ = 0;
  std::size_t compactedAt_ = 0;  // the queue's size after the last compaction
};

}  // namespace varlune::sync
