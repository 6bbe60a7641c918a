/*
 * Stores, merges and deletes JSON records and notes their changes in a sync queue. The write
 * methods hand a body to writeWithRetries, which runs it through the database and may run it again
 * after a conflict. Inside that body the record and its queue entry go through the same Writer.
 * Only after the write has succeeded do these methods call changesCommitted, so a run that failed
 * or is about to be repeated never signals. Database failures come back as values in the Result.
 */
#include "engine/store/RecordStore.hpp"

#include "engine/common/Log.hpp"

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace varlune::store {
namespace {

constexpr const char* kPrefix = "[DB Service]";
// A write may be started over at most this many times after a conflict; the next conflict is a failure.
constexpr int kMaxRetries = 3;
// The wait grows with the retry number: 10, 20, then 30 ms, so a write that stays locked out
// sleeps 60 ms in total before it fails.
constexpr int kRetryStepMs = 10;

}  // namespace

std::string_view operationName(ChangeOperation operation) {
  switch (operation) {
    case ChangeOperation::Create: return "create";
    case ChangeOperation::Update: return "update";
    case ChangeOperation::Delete: return "delete";
  }
  // Reached for a value that none of the cases names; it is then treated as an update.
  return "update";
}

RecordStore::RecordStore(Database& database, ChangeRecorder& changes, const Scheduler& clock)
    : database_(database), changes_(changes), clock_(clock) {}

// Runs body until its write succeeds without a conflict. Since body can run up to four times, it
// must set its captured results afresh on each run and must not move from captured input that a
// later run needs.
WriteOutcome RecordStore::writeWithRetries(Collection collection, std::string_view id,
                                           const std::function<void(Writer&, bool& retryAsUpdate)>& body) {
  int retries = 0;
  while (true) {
    bool retryAsUpdate = false;
    WriteOutcome outcome = database_.write([&](Writer& writer) { body(writer, retryAsUpdate); });
    // A write can succeed and still have stored nothing: retryAsUpdate says the insert met an
    // existing record, so success alone does not end the loop.
    if (outcome.status && !retryAsUpdate) return outcome;
    // With kMaxRetries at 3, the first run and three retries are allowed; a conflict in the fourth
    // run arrives here with retries == 3 and ends the loop. A failure other than busy returns at
    // once, as repeating it is not expected to help.
    if (retries >= kMaxRetries || (!outcome.status && !outcome.busy)) {
      if (retryAsUpdate && outcome.status) {
        // The last write itself succeeded, so its status must be turned into a failure or the
        // caller would take the record as saved.
        outcome.status = Status::failure(fmt::format("{}/{} kept conflicting", nameOf(collection), id));
      }
      return outcome;
    }
    ++retries;
    if (retryAsUpdate) {
      log::info(kPrefix, fmt::format("Conflict on insert for {}/{}, retrying as update", nameOf(collection), id));
      // No wait here: the next run looks the record up again and can merge into it straight away.
      continue;
    }
    // Another connection holds the write lock: wait a little longer each time, then start over.
    log::info(kPrefix, fmt::format("Conflict for {}/{}, retrying (attempt {})", nameOf(collection), id, retries));
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryStepMs * retries));
  }
}

// Creates the record or merges fields into the stored one, and returns the record as written. The
// id must be a string; anything else fails before the database is touched.
Result<Json> RecordStore::saveRecord(Collection collection, const Json& fields) {
  const auto idField = fields.is_object() ? fields.find("id") : fields.end();
  if (idField == fields.end() || !idField->is_string()) {
    const std::string cause = fmt::format("{}: a record needs a string id", nameOf(collection));
    log::error(kPrefix, fmt::format("Error saving to {}:", nameOf(collection)), cause);
    return Result<Json>::failure(cause);
  }
  const std::string id = idField->get<std::string>();
  Json stored;
  bool existed = false;
  // Kept outside the body because it must survive into the next run, whereas retryAsUpdate is
  // reset for each one.
  bool retried = false;
  const WriteOutcome outcome = writeWithRetries(collection, id, [&](Writer& writer, bool& retryAsUpdate) {
    const std::int64_t now = clock_.nowMs();
    if (auto current = writer.get(collection, id)) {
      // The merge is by top-level field: saving {id, title} over {id, title, color} replaces title
      // and keeps color, while a nested object is replaced whole. The sync fields are set
      // afterwards, so values for them in fields do not win.
      for (const auto& [name, value] : fields.items()) (*current)[name] = value;
      (*current)["syncStatus"] = "pending";
      (*current)["localModifiedAt"] = now;
      // Must precede the move into stored, which empties current.
      writer.put(collection, *current);
      stored = std::move(*current);
      existed = true;
      this->record(writer, collection, id, ChangeOperation::Update, stored);
      return;
    }
    Json record = fields;
    record["syncStatus"] = "pending";
    record["localModifiedAt"] = now;
    if (!writer.insert(collection, record)) {
      retryAsUpdate = true;  // a record with this id appeared meanwhile: merge into it instead
      retried = true;
      return;
    }
    stored = std::move(record);
    existed = false;
    // The local Json named record hides the method, hence this->. After an earlier conflict the
    // entry is queued as an update even when this run inserts.
    this->record(writer, collection, id, retried ? ChangeOperation::Update : ChangeOperation::Create, stored);
  });
  if (!outcome.status) {
    log::error(kPrefix, fmt::format("Error saving to {}:", nameOf(collection)), outcome.status.error());
    return Result<Json>::failure(outcome.status.error());
  }
  changes_.changesCommitted();
  return stored;
}

// Unlike saveRecord, never merges: an id already in use leaves the stored record as it is and
// yields a failure.
Result<Json> RecordStore::insertRecord(Collection collection, Json record) {
  const auto idField = record.is_object() ? record.find("id") : record.end();
  if (idField == record.end() || !idField->is_string()) {
    return Result<Json>::failure(fmt::format("{}: a record needs a string id", nameOf(collection)));
  }
  const std::string id = idField->get<std::string>();
  record["syncStatus"] = "pending";
  // Stamped once before the write, so retries keep the same time.
  record["localModifiedAt"] = clock_.nowMs();
  bool inserted = false;
  const WriteOutcome outcome = writeWithRetries(collection, id, [&](Writer& writer, bool&) {
    inserted = writer.insert(collection, record);
    if (inserted) this->record(writer, collection, id, ChangeOperation::Create, record);
  });
  if (!outcome.status) return Result<Json>::failure(outcome.status.error());
  // The body does not set retryAsUpdate for a duplicate, so the write ends normally and the
  // duplicate shows only in this flag.
  if (!inserted) return Result<Json>::failure(fmt::format("{}/{} already exists", nameOf(collection), id));
  changes_.changesCommitted();
  return record;
}

// Yields true if a record was removed and false if there was none to remove; a missing id is not a
// failure.
Result<bool> RecordStore::removeRecord(Collection collection, std::string_view id) {
  bool removed = false;
  const WriteOutcome outcome = writeWithRetries(collection, id, [&](Writer& writer, bool&) {
    // Read before the removal, because the queued delete entry carries the record's last contents.
    std::optional<Json> before = writer.get(collection, id);
    removed = before && writer.remove(collection, id, clock_.nowMs());
    if (removed) record(writer, collection, id, ChangeOperation::Delete, std::move(before));
  });
  if (!outcome.status) {
    log::error(kPrefix, fmt::format("Error deleting from {}:", nameOf(collection)), outcome.status.error());
    return Result<bool>::failure(outcome.status.error());
  }
  if (removed) {
    log::info(kPrefix, fmt::format("Deleted {}/{}", nameOf(collection), id));
    changes_.changesCommitted();
  }
  return removed;
}

// Applies change to an existing record within one write. A missing record gives a successful
// result holding an empty optional, with nothing written or queued.
Result<std::optional<Json>> RecordStore::updateInPlace(Collection collection, std::string_view id,
                                                       const Change& change, const QueueData& queueData,
                                                       bool queueEntry) {
  std::optional<Json> updated;
  const WriteOutcome outcome = writeWithRetries(collection, id, [&](Writer& writer, bool&) {
    updated = writer.get(collection, id);
    if (!updated) return;
    const std::int64_t now = clock_.nowMs();
    (*updated)["syncStatus"] = "pending";
    (*updated)["localModifiedAt"] = now;
    // Runs after the sync stamps and receives the same now, so a timestamp it sets can equal
    // localModifiedAt.
    change(*updated, now);
    writer.put(collection, *updated);
    if (queueEntry) {
      // Without queueData the whole record is queued. With it, the function sees the record after
      // change and may pick a few fields, such as id, one edited field and updatedAt.
      Json data = queueData ? queueData(*updated) : *updated;
      // A partial snapshot names the server version it was built on as a whole record would.
      if (const auto base = updated->find(std::string(kServerVersionField)); base != updated->end() && data.is_object()) {
        data[std::string(kServerVersionField)] = *base;
      }
      record(writer, collection, id, ChangeOperation::Update, std::move(data));
    }
  });
  if (!outcome.status) return Result<std::optional<Json>>::failure(outcome.status.error());
  if (updated && queueEntry) changes_.changesCommitted();
  return updated;
}

// A failed queue entry is logged and not passed on, so the surrounding body carries on with its
// write.
void RecordStore::record(Writer& writer, Collection collection, std::string_view id, ChangeOperation operation,
                         std::optional<Json> data) {
  const Status recorded = changes_.recordChange(writer, nameOf(collection), id, operation, std::move(data));
  if (!recorded) {
    log::error(kPrefix, fmt::format("Failed to add {}/{} to sync queue:", nameOf(collection), id), recorded.error());
  }
}

// Sends the signal for callers that queue nothing through updateInPlace, which stays silent when
// queueEntry is false.
void RecordStore::committed() { changes_.changesCommitted(); }

// Queues a change without a Writer, apart from any write made here. Failures, including standard
// exceptions, end in the log, so the caller learns nothing of them.
void RecordStore::queue(Collection collection, std::string_view id, ChangeOperation operation,
                        std::optional<Json> data) {
  Status queued = Status::failure("unknown failure");
  try {
    queued = changes_.enqueueChange(nameOf(collection), id, operation, std::move(data));
  } catch (const std::exception& error) {
    queued = Status::failure(error.what());
  }
  if (!queued) {
    log::error(kPrefix, fmt::format("Failed to add {}/{} to sync queue:", nameOf(collection), id), queued.error());
  }
}

}  // namespace varlune::store
