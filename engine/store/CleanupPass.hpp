// Purges tombstones of removed records once they are CLEANUP_MIN_DELETED_TIME old, every CLEANUP_RUN_EACH, in
// collections older than CLEANUP_COLLECTION_AGE. Runs on the engine loop.
#pragma once

#include "engine/common/Scheduler.hpp"
#include "engine/store/Database.hpp"

namespace varlune::store {

class CleanupPass {
 public:
  CleanupPass(Database& database, Scheduler& scheduler) : database_(database), scheduler_(scheduler) {}
  ~CleanupPass() { stop(); }
  CleanupPass(const CleanupPass&) = delete;
  CleanupPass& operator=(const CleanupPass&) = delete;

  void start();
  void stop();
  // One pass now; returns how many tombstones were purged (0 on failure, which is logged).
  std::size_t runOnce();

 private:
  void scheduleNext();

  Database& database_;
  Scheduler& scheduler_;
  Scheduler::TimerId timer_ = 0;
};

}  // namespace varlune::store
