/*
 * Opens the database on demand, builds the queue, services and cleanup over it, and takes them
 * down in reverse.
 */
#include "engine/bridge/areas/StoreRuntime.hpp"

namespace varlune::bridge {

StoreRuntime::StoreRuntime(std::filesystem::path dataFolder, Scheduler& scheduler)
    : local_(std::move(dataFolder), scheduler), scheduler_(scheduler), file_(local_.file()) {}

StoreRuntime::~StoreRuntime() { close(); }

// Users go before what they use: services_ was built on *queue_, and the queue's flush needs the
// database still open.
void StoreRuntime::close() {
  cleanup_.reset();
  services_.reset();
  queue_.reset();  // flushes what is pending
  local_.close();
}

Result<store::StoreServices*> StoreRuntime::services() {
  // services_ marks a finished opening; a failed one leaves it empty.
  if (services_) return services_.get();
  auto database = local_.getLocalDatabase();
  if (!database) return Result<store::StoreServices*>::failure(database.error());
  store::Database& db = *database.value();
  // The id is read at each call; a failed read counts as no id.
  queue_ = std::make_unique<sync::ChangeQueue>(db, scheduler_, [&db]() -> std::optional<std::string> {
    auto value = db.getValue(store::KeyValueStore::kAnonymousUserIdKey);
    if (!value) return std::nullopt;
    return value.value();
  });
  services_ = std::make_unique<store::StoreServices>(db, *queue_, scheduler_);
  cleanup_ = std::make_unique<store::CleanupPass>(db, scheduler_);
  cleanup_->start();
  return services_.get();
}

}  // namespace varlune::bridge
