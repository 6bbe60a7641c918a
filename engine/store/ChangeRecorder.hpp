// Where record writes hand their replication entries. The store defines the interface and the change queue (in
// the sync layer, above the store) implements it, so saveRecord can queue without the store depending on sync.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <optional>
#include <utility>
#include <string_view>

namespace varlune::store {

enum class ChangeOperation { Create, Update, Delete };

std::string_view operationName(ChangeOperation operation);

class Writer;

class ChangeRecorder {
 public:
  virtual ~ChangeRecorder() = default;
  // Queues a replication entry for a record written earlier, in a transaction of its own. Must not throw: a
  // failure is a status, and never undoes the write. For a delete, data is the record as it stood (or absent): only
  // the link to its owner is kept, so the delete goes up under the account that owned it.
  virtual Status enqueueChange(std::string_view collection, std::string_view recordId, ChangeOperation operation,
                               std::optional<Json> data) = 0;
  // Writes the entry through the writer of the transaction that makes the change, so the change and its entry
  // commit together (a kill can never keep one without the other). Must not throw; a failure is logged by the
  // caller and leaves the change written (the full sync queues a pending record again).
  // Recorders that keep no persistent queue (tests, benchmarks) take the entry as enqueueChange does.
  virtual Status recordChange(Writer& /*writer*/, std::string_view collection, std::string_view recordId,
                              ChangeOperation operation, std::optional<Json> data) {
    return enqueueChange(collection, recordId, operation, std::move(data));
  }
  // Called once the transaction that recorded entries has committed (asks for a push run).
  virtual void changesCommitted() {}
};

}  // namespace varlune::store
