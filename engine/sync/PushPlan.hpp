// What a push run sends, worked out from the queue alone (no network, no clock of its own), so that the rules that
// keep data whole are plain functions:
// - only the current account's items (and the anonymous writer's, which the hand-over gives to it) are sent;
// - each record is sent once, as its last operation: a delete followed by a re-create sends the new record only, and
//   a partial update (a snapshot without localModifiedAt) is merged onto the complete snapshot queued before it, so
//   it never turns into an incomplete new record;
// - a record waits while its newest item is in its retry backoff, and parked items are not sent on their own;
// - slices of one table hold at most BULK_SYNC_BATCH_SIZE records and SYNC_SLICE_MAX_BYTES of text (a record larger
//   than that goes alone).
#pragma once

#include "engine/store/Collections.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varlune::sync {

using store::Json;

enum class PushKind { Upsert, Delete };

struct RecordPush {
  store::Collection collection;
  std::string recordId;
  PushKind kind = PushKind::Upsert;
  std::string wireText;                         // the snapshot to send, in wire form as JSON text (upserts)
  std::optional<std::int64_t> localModifiedAt;  // of that snapshot, when it is complete
  std::vector<std::string> itemIds;             // every queue item the outcome settles
  std::int64_t retryCount = 0;                  // of the newest item
  std::size_t wireBytes = 0;
};

struct PushPlan {
  std::vector<RecordPush> records;  // in push order of their tables, then queue order
  std::size_t waiting = 0;          // records in their retry backoff
  std::optional<std::int64_t> nextEligibleAt;
  std::vector<std::string> foreignItems;  // queued under another account: left alone
};

struct PlanInput {
  std::string accountId;
  std::optional<std::string> anonymousId;
  std::int64_t nowMs = 0;
};

// Milliseconds to wait after the (failures)th failure: RETRY_DELAY doubled each time, at most RETRY_MAX_DELAY.
std::int64_t retryBackoff(std::int64_t failures);
// True when an item counts as failed: parked, or its retry count reached MAX_RETRY_COUNT.
bool itemFailed(const Json& item);

// items: the whole queue in queue order (oldest first).
PushPlan planPush(const std::vector<Json>& items, const PlanInput& input);

// The wire records of one table cut into slices: each holds indexes into `records`.
std::vector<std::vector<std::size_t>> sliceUpserts(const std::vector<RecordPush>& records,
                                                   const std::vector<std::size_t>& ofOneTable);

// The parameters of one upsert call (table name and records) as JSON text, assembled from the records' wire text.
std::string upsertParameters(std::string_view tableName, const std::vector<RecordPush>& records,
                             const std::vector<std::size_t>& slice);

}  // namespace varlune::sync
