// The process's one local database (getLocalDatabase). The first call opens it and later calls get the same
// database; a failed opening is logged, handed to the caller and leaves nothing open, so the next call tries afresh.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/Database.hpp"

#include <filesystem>
#include <memory>

namespace varlune::store {

class LocalDatabase {
 public:
  // The file's name inside the engine's data folder.
  static constexpr const char* kFileName = "varlunedb.sqlite";

  LocalDatabase(std::filesystem::path dataFolder, const Scheduler& clock);

  Result<Database*> getLocalDatabase();
  bool isOpen() const { return database_ != nullptr; }
  void close() { database_.reset(); }
  std::filesystem::path file() const { return folder_ / kFileName; }

 private:
  std::filesystem::path folder_;
  const Scheduler& clock_;
  std::unique_ptr<Database> database_;
};

}  // namespace varlune::store
