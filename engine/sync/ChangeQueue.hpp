// The persistent change queue: every local write leaves a change item here (the collection sync_queue) so that the
// replication never forgets it, whoever is signed in and whether or not a network exists.
//
// Items are gathered in an in-memory pending batch and written together: after SYNC_BATCH_FLUSH_DELAY, or at once
// when SYNC_MAX_BATCH_SIZE items are waiting. When the queue grows beyond SYNC_QUEUE_COMPACTION_THRESHOLD items it
// is compacted to one item per record (the latest snapshot wins). A queue failure never fails the local write that
// caused it: the record stays "pending" and the full sync queues it again.
//
// The store calls enqueueChange through its ChangeRecorder interface, so the store does not depend on this layer.
// Runs on the engine loop; the flush timer goes through the Scheduler.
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
  // Writes what is still pending, so a clean shutdown loses nothing.
  ~ChangeQueue() override;
  ChangeQueue(const ChangeQueue&) = delete;
  ChangeQueue& operator=(const ChangeQueue&) = delete;

  Status enqueueChange(std::string_view collection, std::string_view recordId, store::ChangeOperation operation,
                       std::optional<Json> data) override;

  // Writes the whole pending batch in one bulk write (falling back to one write per item), compacts the queue when
  // it has grown too large and requests a push run unless offline.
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

  std::size_t pendingBatchSize() const { return batch_.size(); }
  bool flushScheduled() const { return timer_ != 0; }

  // The id of a change item: collection, record id, time and five random base-36 characters, joined by hyphens;
  // a record id too long for the item's 100-character id is shortened (the item keeps it whole as documentId).
  static std::string itemId(std::string_view collection, std::string_view recordId, std::int64_t nowMs);

 private:
  void insertOneByOne(const std::vector<Json>& items);

  store::Database& database_;
  Scheduler& scheduler_;
  AnonymousUserId anonymousUserId_;
  std::function<void()> requestPush_;
  std::function<bool()> isOffline_;
  std::function<std::optional<std::string>()> writerId_;
  std::vector<Json> batch_;
  Scheduler::TimerId timer_ = 0;
  std::size_t compactedAt_ = 0;  // the queue's size after the last compaction
};

}  // namespace varlune::sync
