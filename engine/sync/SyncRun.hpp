// What the sync engine's parts share about one push run: its plan, its steps and what it has settled so far. Private
// to engine/sync: the engine's triggers and status (SyncEngine.cpp), its push (SyncPush.cpp), the settlement of the
// push's answers (SyncSettlement.cpp) and the full sync's pull (SyncPull.cpp).
#pragma once

#include "engine/sync/PullApply.hpp"
#include "engine/sync/SyncEngine.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varlune::sync {

inline constexpr const char* kPrefix = "[Sync]";
inline constexpr const char* kEpoch = "1970-01-01T00:00:00Z";

// One upsert call: records of one table.
struct UpsertSlice {
  store::Collection collection;
  std::vector<std::size_t> records;  // indexes into the plan
};

struct AnsweredSlice {
  const UpsertSlice* slice;
  RpcAnswer answer;
};

// One push run: the plan it sends, its steps, and the flag that drops late answers once it has ended.
struct SyncRun {
  std::shared_ptr<bool> live = std::make_shared<bool>(true);
  std::vector<SyncEngine::Done> waiters;
  bool pauseBetweenSteps = true;
  std::string accountId;
  std::string token;
  PushPlan plan;
  std::vector<std::vector<std::size_t>> steps;
  std::size_t step = 0;
  std::vector<std::vector<UpsertSlice>> upsertStages;  // this step's upsert slices, by push stage
  std::map<store::Collection, std::vector<std::size_t>> deleteTables;
  bool upsertsAnswered = false;  // every upsert slice of this step has answered
  std::size_t settling = 0;      // settlements of this step still being written
  std::size_t synced = 0;
  std::size_t failed = 0;
  std::set<RecordKey> conflicted;
  std::optional<std::string> conflictSince;  // the earliest server time among the conflicts
  std::optional<std::int64_t> nextRetryAt;
};

}  // namespace varlune::sync
