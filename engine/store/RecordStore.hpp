// The generic record operations every local write goes through: saveRecord (insert or merge), removeRecord and the
// in-place updates. Each marks the record "pending" with localModifiedAt now, and writes its replication entry through
// the change recorder in the same transaction; a failure to queue is logged and never fails the write.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/ChangeRecorder.hpp"
#include "engine/store/Database.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace varlune::store {

class RecordStore {
 public:
  RecordStore(Database& database, ChangeRecorder& changes, const Scheduler& clock);

  // Inserts the record, or merges the given fields into the stored one (other stored fields are kept). Queues
  // "create" for a new record, "update" with the whole merged record otherwise. Returns the stored record.
  Result<Json> saveRecord(Collection collection, const Json& fields);
  // Leaves a tombstone and queues "delete"; an unknown id changes and queues nothing. True when a record was removed.
  Result<bool> removeRecord(Collection collection, std::string_view id);

  // Changes a stored record in one atomic read-modify-write together with syncStatus "pending" and
  // localModifiedAt (set before change runs, which may reuse the same time, given as nowMs). queueData chooses
  // what the "update" entry carries. Nothing when the record is missing; otherwise the updated record.
  using Change = std::function<void(Json& record, std::int64_t nowMs)>;
  using QueueData = std::function<Json(const Json& updated)>;
  // With queueEntry false the caller queues the entry itself later (with queue()), to keep an order of entries.
  Result<std::optional<Json>> updateInPlace(Collection collection, std::string_view id, const Change& change,
                                            const QueueData& queueData = {}, bool queueEntry = true);

  // Inserts a new record as it is given except for the pending mark, failing if the id is taken; queues "create".
  Result<Json> insertRecord(Collection collection, Json record);

  // Queues an entry for a record changed earlier (services that change several records one after another).
  void queue(Collection collection, std::string_view id, ChangeOperation operation, std::optional<Json> data);
  // Writes the entry of a change inside the transaction that makes it (services that write several records in one
  // transaction); a failure is logged and leaves the change written. Call committed() once it has committed.
  void record(Writer& writer, Collection collection, std::string_view id, ChangeOperation operation,
              std::optional<Json> data);
  void committed();

  Database& database() { return database_; }
  std::int64_t nowMs() const { return clock_.nowMs(); }

 private:
  WriteOutcome writeWithRetries(Collection collection, std::string_view id,
                                const std::function<void(Writer&, bool& retryAsUpdate)>& body);

  Database& database_;
  ChangeRecorder& changes_;
  const Scheduler& clock_;
};

}  // namespace varlune::store
