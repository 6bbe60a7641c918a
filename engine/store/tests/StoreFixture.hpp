// Shared set-up of the store's tests: a fresh database file in a temporary folder, a hand-driven clock and a
// change recorder that keeps every entry it is handed.
#pragma once

#include "engine/common/ManualScheduler.hpp"
#include "engine/store/ChangeRecorder.hpp"
#include "engine/store/Database.hpp"
#include "engine/store/StoreServices.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace varlune::store::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varlune-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct QueuedChange {
  std::string collection;
  std::string recordId;
  ChangeOperation operation;
  std::optional<Json> data;
};

class RecordingChanges : public ChangeRecorder {
 public:
  Status enqueueChange(std::string_view collection, std::string_view recordId, ChangeOperation operation,
                       std::optional<Json> data) override {
    if (failing) return Status::failure("queue unavailable");
    items.push_back({std::string(collection), std::string(recordId), operation, std::move(data)});
    return ok();
  }
  // Entries written with a change reach `items` when their transaction commits, as they reach the persistent queue:
  // a transaction that rolls back leaves none.
  Status recordChange(Writer& /*writer*/, std::string_view collection, std::string_view recordId,
                      ChangeOperation operation, std::optional<Json> data) override {
    if (failing) return Status::failure("queue unavailable");
    uncommitted.push_back({std::string(collection), std::string(recordId), operation, std::move(data)});
    return ok();
  }
  void changesCommitted() override {
    for (QueuedChange& change : uncommitted) items.push_back(std::move(change));
    uncommitted.clear();
  }
  std::vector<QueuedChange> items;
  std::vector<QueuedChange> uncommitted;
  bool failing = false;
};

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { reopen(); }

  void reopen() {
    services.reset();
    database.reset();
    auto opened = Database::open(file(), clock.nowMs());
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
    services = std::make_unique<StoreServices>(*database, changes, clock);
  }
  void close() {
    services.reset();
    database.reset();
  }
  std::filesystem::path file() const { return folder.path() / "varlunedb.sqlite"; }

  TempFolder folder;
  ManualScheduler clock;
  RecordingChanges changes;
  std::unique_ptr<Database> database;
  std::unique_ptr<StoreServices> services;
};

}  // namespace varlune::store::testing
