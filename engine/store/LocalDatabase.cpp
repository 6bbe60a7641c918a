/*
 * Creates the data folder, opens the database file in it and keeps it in database_, the sole
 * owner: pointers handed out die with close() or this object.
 */
#include "engine/store/LocalDatabase.hpp"

#include "engine/common/Log.hpp"

#include <system_error>

namespace varlune::store {

// The clock is held by reference and read at each opening, so it must outlive this object.
LocalDatabase::LocalDatabase(std::filesystem::path dataFolder, const Scheduler& clock)
    : folder_(std::move(dataFolder)), clock_(clock) {}

Result<Database*> LocalDatabase::getLocalDatabase() {
  if (database_) return database_.get();
  std::error_code error;
  // A folder that already exists is no error; the error_code form reports failure without
  // throwing.
  std::filesystem::create_directories(folder_, error);
  if (error) {
    const std::string cause = "cannot create the data folder " + folder_.string() + ": " + error.message();
    log::error("[DB]", "Failed to create database:", cause);
    return Result<Database*>::failure(cause);
  }
  auto opened = Database::open(file(), clock_.nowMs());
  if (!opened) {
    log::error("[DB]", "Failed to create database:", opened.error());
    return Result<Database*>::failure(opened.error());
  }
  database_ = std::move(opened).value();
  return database_.get();
}

}  // namespace varlune::store
