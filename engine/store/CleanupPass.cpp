/*
 * Repeats the tombstone purge on a scheduler timer: start arms it, the callback runs a pass and
 * arms the next, and stop cancels the one waiting.
 */
#include "engine/store/CleanupPass.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

namespace varlune::store {

void CleanupPass::start() {
  if (timer_ == 0) scheduleNext();
}

void CleanupPass::stop() {
  if (timer_ != 0) scheduler_.cancel(timer_);
  timer_ = 0;
}

void CleanupPass::scheduleNext() {
  // The callback holds this, so the destructor's stop has to cancel it. A failed pass still arms
  // the next.
  timer_ = scheduler_.schedule(config::CLEANUP_RUN_EACH, [this] {
    timer_ = 0;
    runOnce();
    scheduleNext();
  });
}

std::size_t CleanupPass::runOnce() {
  auto purged =
      database_.purgeTombstones(scheduler_.nowMs(), config::CLEANUP_MIN_DELETED_TIME, config::CLEANUP_COLLECTION_AGE);
  if (!purged) {
    log::error("[DB]", "Cleanup of removed records failed:", purged.error());
    return 0;
  }
  if (purged.value() > 0) log::debug("[DB]", "Purged " + std::to_string(purged.value()) + " removed records");
  return purged.value();
}

}  // namespace varlune::store
