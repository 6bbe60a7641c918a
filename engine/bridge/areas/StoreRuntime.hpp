// The local store as the engine runs it: the one database of the process (opened on first use, tried afresh after a
// failed opening), the change queue every write goes through, the record services and the cleanup pass. Lives on
// the engine loop.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/CleanupPass.hpp"
#include "engine/store/LocalDatabase.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/sync/ChangeQueue.hpp"

#include <filesystem>
#include <memory>

namespace varlune::bridge {

class StoreRuntime {
 public:
  StoreRuntime(std::filesystem::path dataFolder, Scheduler& scheduler);
  ~StoreRuntime();  // writes the pending queue batch, then closes the database
  StoreRuntime(const StoreRuntime&) = delete;
  StoreRuntime& operator=(const StoreRuntime&) = delete;

  // Opens the database on first use and starts the services over it; a failure is logged and answered, and the
  // next call tries again.
  Result<store::StoreServices*> services();
  // The change queue, once the database is open (the sync engine attaches its push requests here).
  sync::ChangeQueue* changeQueue() { return queue_.get(); }
  const std::filesystem::path& file() const { return file_; }
  void close();

 private:
  store::LocalDatabase local_;
  Scheduler& scheduler_;
  std::filesystem::path file_;
  std::unique_ptr<sync::ChangeQueue> queue_;
  std::unique_ptr<store::StoreServices> services_;
  std::unique_ptr<store::CleanupPass> cleanup_;
};

}  // namespace varlune::bridge
