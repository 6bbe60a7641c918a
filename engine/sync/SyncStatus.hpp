// Reads of the change queue for the indicator and the queue panel: counts, parked items, the newest items.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"

namespace varlune::sync {

using store::Json;

// {pending, failed, failedItems}: an item counts as failed once its retry count has reached MAX_RETRY_COUNT.
Result<Json> queueCounts(store::Database& database);
// {items}: the newest items first, at most limit, in the panel's form.
Result<Json> newestItems(store::Database& database, int limit);

}  // namespace varlune::sync
