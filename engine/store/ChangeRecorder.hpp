// Where record writes hand their replication entries. The store defines the interface and the change queue (in
// the sync layer, above the store) implements it, so saveRecord can queue without the store depending on sync.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <optional>
#include <string_view>

namespace varlune::store {

enum class ChangeOperation { Create, Update, Delete };

std::string_view operationName(ChangeOperation operation);

class ChangeRecorder {
 public:
  virtual ~ChangeRecorder() = default;
  // Queues a replication entry for a record that was just written. Must not throw: a failure is a status, and
  // never undoes the write. data is absent for deletes.
  virtual Status enqueueChange(std::string_view collection, std::string_view recordId, ChangeOperation operation,
                               std::optional<Json> data) = 0;
};

}  // namespace varlune::store
