/*
 * Turns changes of store records into items of a queue kept in the same database, and decides when
 * to ask for a push. A change is either recorded inside the caller's own transaction, after whose
 * commit the caller must report it, or enqueued in a transaction opened here, which does both.
 * Reported commits are counted until a full batch or a timer triggers a flush. The flush shrinks
 * an overgrown queue to one item per record and account, then requests the push unless offline.
 * The commit count, the timer and the size after the last compaction carry state between these
 * steps.
 */
#include "engine/sync/ChangeQueue.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/common/Identifier.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <stdexcept>

namespace varlune::sync {
namespace {

using store::Collection;

constexpr const char* kPrefix = "[Sync]";
constexpr std::size_t kMaxItemIdLength = 100;
constexpr std::size_t kRandomLength = 5;

// Thrown when every redrawn id clashed; it is caught in the same method that throws it and reaches
// callers as a failure status.
class DuplicateItem : public std::runtime_error {
 public:
  explicit DuplicateItem(const std::string& id) : std::runtime_error("sync item " + id + " already exists") {}
};

}  // namespace

ChangeQueue::ChangeQueue(store::Database& database, Scheduler& scheduler, AnonymousUserId anonymousUserId)
    : database_(database), scheduler_(scheduler), anonymousUserId_(std::move(anonymousUserId)) {}

ChangeQueue::~ChangeQueue() {
  // The timer's callback holds a bare pointer to this object, so it must not outlive it.
  if (timer_ != 0) scheduler_.cancel(timer_);
}

std::string ChangeQueue::itemId(std::string_view collection, std::string_view recordId, std::int64_t nowMs) {
  const std::string time = std::to_string(nowMs);
  // Counts everything but the record id: collection, time, random part and three hyphens. With a
  // 7-character collection and a 13-digit time that is 7 + 13 + 5 + 3 = 28, so a record id longer
  // than 72 characters is cut to 72. Only the id is shortened; the item's documentId keeps the
  // full value.
  const std::size_t fixed = collection.size() + time.size() + kRandomLength + 3;
  if (fixed + recordId.size() > kMaxItemIdLength) recordId = recordId.substr(0, kMaxItemIdLength - fixed);
  return fmt::format("{}-{}-{}-{}", collection, recordId, time, varlune::randomBase36(kRandomLength));
}

// An empty result means the change is deliberately not queued, which the caller reports as
// success. That happens only for preferences whose userId is the anonymous user's; without a
// provider for that id nothing is skipped.
std::optional<Json> ChangeQueue::itemFor(std::string_view collection, std::string_view recordId,
                                         store::ChangeOperation operation, std::optional<Json> data) {
  if (collection == store::nameOf(Collection::UserPreferences) && data && anonymousUserId_) {
    const auto userId = data->find("userId");
    const std::optional<std::string> anonymous = anonymousUserId_();
    if (anonymous && userId != data->end() && userId->is_string() && *userId == *anonymous) {
      log::info(kPrefix, fmt::format("Skipping sync for anonymous user preferences: {}", recordId));
      return std::nullopt;
    }
  }
  const std::int64_t now = scheduler_.nowMs();
  Json item{{"id", itemId(collection, recordId, now)},
            {"collectionName", collection},
            {"documentId", recordId},
            {"operation", store::operationName(operation)}};
  if (data && operation != store::ChangeOperation::Delete) {
    item["data"] = std::move(*data);
  } else if (data) {
    // Of a deleted record only the link to its owner is kept: the record is gone by the time an account signs in
    // and the delete must go up under the account that owned it.
    const auto known = store::collectionNamed(collection);
    const auto owner = known ? data->find(store::ownerFieldOf(*known)) : data->end();
    if (known && owner != data->end() && owner->is_string()) item["ownerId"] = owner->get<std::string>();
  }
  item["retryCount"] = 0;
  item["createdAt"] = now;
  // The account is noted when the change is made. Without one the field is left out, and
  // compaction then groups the item under an empty account, apart from items that have one.
  if (writerId_) {
    if (auto writer = writerId_()) item["accountId"] = std::move(*writer);
  }
  return item;
}

// Runs inside the caller's transaction and does not count the change; that is left to the commit
// report. Exceptions become a failure status here, so the caller has to check the result to notice
// them.
Status ChangeQueue::recordChange(store::Writer& writer, std::string_view collection, std::string_view recordId,
                                 store::ChangeOperation operation, std::optional<Json> data) {
  try {
    auto item = itemFor(collection, recordId, operation, std::move(data));
    if (!item) return ok();
    // Two items of one record in the same millisecond differ by their random part; a clash is drawn again.
    for (int attempt = 0; !writer.insert(Collection::SyncQueue, *item); ++attempt) {
      // Allows four inserts in all: attempts 0, 1 and 2 each draw a new id after a clash, and a
      // clash on attempt 3 gives up.
      if (attempt >= 3) throw DuplicateItem((*item)["id"].get<std::string>());
      (*item)["id"] = itemId(collection, recordId, scheduler_.nowMs());
    }
    return ok();
  } catch (const std::exception& error) {
    return Status::failure(error.what());
  }
}

Status ChangeQueue::enqueueChange(std::string_view collection, std::string_view recordId,
                                  store::ChangeOperation operation, std::optional<Json> data) {
  Status recorded = ok();
  const store::WriteOutcome written = database_.write([&](store::Writer& writer) {
    recorded = recordChange(writer, collection, recordId, operation, std::move(data));
  });
  if (!written.status) {
    log::error(kPrefix, "Failed to insert sync item", fmt::format("{}/{}: {}", collection, recordId,
                                                                  written.status.error()));
    return written.status;
  }
  // Two results are checked because a failure to record is returned, not thrown, and so does not
  // show in the transaction's own status.
  if (!recorded) return recorded;
  changesCommitted();
  return ok();
}

// Counts reports, not items: a transaction that recorded several changes adds one per call. Only
// the first report arms the timer and later ones do not postpone it, so a steady stream of saves
// cannot delay the flush indefinitely.
void ChangeQueue::changesCommitted() {
  ++committed_;
  if (committed_ >= static_cast<std::size_t>(config::SYNC_MAX_BATCH_SIZE)) {
    flush();
  } else if (timer_ == 0) {
    timer_ = scheduler_.schedule(config::SYNC_BATCH_FLUSH_DELAY, [this] {
      // Cleared first because this timer has already fired; the flush would otherwise cancel it.
      timer_ = 0;
      flush();
    });
  }
}

void ChangeQueue::flush() {
  if (timer_ != 0) scheduler_.cancel(timer_);
  timer_ = 0;
  // With nothing reported since the last flush there is neither a compaction nor a push request.
  if (committed_ == 0) return;
  committed_ = 0;

  // Compacts when the queue passes the threshold, and again each time it has grown since by the threshold or by
  // half its size after the last compaction, whichever is more: a long queue of distinct records (a large store of
  // a writer who never signs in) is read whole a few times as it grows, not at every few saves.
  const auto threshold = static_cast<std::size_t>(config::SYNC_QUEUE_COMPACTION_THRESHOLD);
  auto size = database_.count(Collection::SyncQueue);
  if (size && size.value() <= threshold) compactedAt_ = 0;
  // With a threshold of 100 and 400 items left by the last compaction, growth is max(100, 200) =
  // 200, so the next one waits for 600 items. If the count fails, compaction is skipped and the
  // push is still requested.
  const std::size_t growth = std::max(threshold, compactedAt_ / 2);
  if (size && size.value() > threshold && size.value() >= compactedAt_ + growth) {
    log::info(kPrefix, fmt::format("Queue size {} exceeds threshold ({}), triggering compaction", size.value(),
                                   config::SYNC_QUEUE_COMPACTION_THRESHOLD));
    compact();
  }
  // An offline check that was not set counts as online. While offline the items simply stay in the
  // queue.
  const bool offline = isOffline_ && isOffline_();
  if (!offline && requestPush_) requestPush_();
}

// Returns the number of items removed, or 0 when reading or writing the queue fails.
std::size_t ChangeQueue::compact() {
  auto items = database_.findInWriteOrder(Collection::SyncQueue);
  if (!items) {
    log::error(kPrefix, "Error compacting sync queue:", items.error());
    return 0;
  }
  // One group per record and account, in write order (which is creation order): the last item is kept, and a
  // partial last snapshot is completed from the snapshots before it (since the record's last delete).
  const auto& all = items.value();
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < all.size(); ++i) {
    groups[{all[i].value("collectionName", std::string()), all[i].value("documentId", std::string()),
            all[i].value("accountId", std::string())}]
        .push_back(i);
  }
  std::vector<bool> keep(all.size(), false);
  std::vector<Json> completed;  // kept items whose snapshot was completed
  for (const auto& [key, members] : groups) {
    const std::size_t last = members.back();
    keep[last] = true;
    const Json& kept = all[last];
    const auto data = kept.find("data");
    // These items are kept unchanged: one with no earlier item to draw on, a delete, one without
    // data, or one whose data has localModifiedAt, which marks a complete snapshot here.
    if (members.size() < 2 || kept.value("operation", "") == "delete" || data == kept.end() ||
        data->contains("localModifiedAt")) {
      continue;
    }
    std::optional<Json> merged;
    std::string firstOperation;
    for (const std::size_t index : members) {
      const Json& item = all[index];
      // Whatever came before a delete belongs to the earlier life of the record and must not leak
      // into its new one.
      if (item.value("operation", "") == "delete") {
        merged.reset();
        firstOperation.clear();
        continue;
      }
      if (firstOperation.empty()) firstOperation = item.value("operation", "update");
      const auto snapshot = item.find("data");
      if (snapshot == item.end() || !snapshot->is_object()) continue;
      // A complete snapshot replaces what was gathered, while a partial one overwrites only its
      // own fields. Complete {title: A, number: 1} followed by partial {title: B} gives title B
      // and number 1.
      if (!merged || snapshot->contains("localModifiedAt")) {
        merged = *snapshot;
      } else {
        for (const auto& [field, value] : snapshot->items()) (*merged)[field] = value;
      }
    }
    if (!merged) continue;
    Json item = kept;
    item["data"] = std::move(*merged);
    // The create item itself is about to be removed, so the surviving item has to take over its
    // operation.
    item["operation"] = firstOperation == "create" ? "create" : item.value("operation", "update");
    completed.push_back(std::move(item));
  }

  std::size_t removed = 0;
  const std::int64_t now = scheduler_.nowMs();
  const store::WriteOutcome outcome = database_.write([&](store::Writer& writer) {
    // The completed items carry the id of the kept one and so overwrite it. Writing them in the
    // same transaction as the removals keeps fields from being lost with the older snapshots.
    for (const Json& item : completed) writer.put(Collection::SyncQueue, item);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (keep[i]) continue;
      const std::string id = all[i]["id"].get<std::string>();
      try {
        if (writer.remove(Collection::SyncQueue, id, now)) ++removed;
      } catch (const std::exception& error) {
        // A failed removal is logged and the loop goes on; that item stays queued and is not
        // counted.
        log::error(kPrefix, "Failed to remove redundant sync item " + id + ":", error.what());
      }
    }
  });
  if (!outcome.status) {
    log::error(kPrefix, "Error compacting sync queue:", outcome.status.error());
    return 0;
  }
  log::info(kPrefix, fmt::format("Queue compaction: removed {} redundant items ({} → {})", removed, all.size(),
                                 all.size() - removed));
  // Sets the base for the next growth check: 120 items read and 30 removed give 90. The early
  // returns above leave the old value in place.
  compactedAt_ = all.size() - removed;
  return removed;
}

}  // namespace varlune::sync
