// The push: the queue's plan sent a step at a time, upserts a few slices in flight per stage, deletes after them.
#include "engine/sync/SyncRun.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/sync/PullApply.hpp"
#include "engine/sync/PullReconcile.hpp"
#include "engine/sync/SyncStatus.hpp"
#include "engine/sync/Timestamps.hpp"
#include "engine/sync/WireNames.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace varlune::sync {
namespace {

using store::Collection;

// A note changed in place goes up whole: the server judges it against its base like any edit, and a note another
// device deleted meanwhile comes back with the writer's words instead of being refused for ever as incomplete.
void sendNotesWhole(store::Database& database, PushPlan& plan) {
  for (RecordPush& record : plan.records) {
    if (record.kind != PushKind::Upsert || record.localModifiedAt || record.collection != Collection::Notes) continue;
    auto local = database.get(Collection::Notes, record.recordId);
    if (!local || !local.value() || !(*local.value()).contains("localModifiedAt")) continue;
    const Json& note = *local.value();
    Json wire = toWire(note);
    // The base is the one the partial change was built on.
    const Json partial = Json::parse(record.wireText, nullptr, false);
    if (partial.is_object() && partial.contains(kServerVersionColumn)) {
      wire[kServerVersionColumn] = partial[kServerVersionColumn];
    } else {
      wire.erase(std::string(kServerVersionColumn));
    }
    record.wireText = wire.dump(-1, ' ', false, Json::error_handler_t::replace);
    record.wireBytes = record.wireText.size();
    record.localModifiedAt = note["localModifiedAt"].get<std::int64_t>();
  }
}

}  // namespace

void SyncEngine::beginPush(const std::shared_ptr<SyncRun>& run) {
  deps_.queue.flush();
  auto items = deps_.database.findInWriteOrder(Collection::SyncQueue);
  if (!items) {
    log::error(kPrefix, "Error processing sync queue:", items.error());
    return finishRun(run, Status::failure(items.error()));
  }
  std::vector<Json>& all = items.value();
  if (all.empty()) {
    log::info(kPrefix, "Sync queue is empty");
    return finishRun(run, ok());
  }
  // Items that failed for a passing reason get a fresh start now that the backend answers; parked ones do not.
  std::vector<Json*> reset;
  for (Json& item : all) {
    if (item.value("retryCount", 0) >= config::MAX_RETRY_COUNT && !item.value("parked", false)) reset.push_back(&item);
  }
  if (!reset.empty()) {
    log::info(kPrefix, fmt::format("Reset retry count for {} failed items (retrying now that sync is available)",
                                   reset.size()));
    const store::WriteOutcome written = deps_.database.write([&](store::Writer& writer) {
      for (Json* item : reset) {
        (*item)["retryCount"] = 0;
        item->erase("lastAttempt");
        item->erase("error");
        writer.put(Collection::SyncQueue, *item);
      }
    });
    if (!written.status) log::error(kPrefix, "Error resetting failed items:", written.status.error());
  }

  run->plan = planPush(all, PlanInput{run->accountId, anonymousId(), deps_.scheduler.nowMs()});
  all.clear();
  sendNotesWhole(deps_.database, run->plan);
  if (run->plan.records.empty()) {
    if (run->plan.nextEligibleAt) {
      const auto seconds = (*run->plan.nextEligibleAt - deps_.scheduler.nowMs() + 500) / 1000;
      log::info(kPrefix, fmt::format("{} items waiting for retry (next in {}s)", run->plan.waiting, seconds));
      scheduleWake(*run->plan.nextEligibleAt);
    }
    return finishRun(run, ok());
  }
  const std::size_t count = run->plan.records.size();
  // Runs in the background go in steps with pauses between them; the full sync, which the writer waits for, sends
  // all its slices at once, table after table.
  const bool throttled = run->pauseBetweenSteps && count > static_cast<std::size_t>(config::SYNC_THROTTLE_THRESHOLD);
  const std::size_t stepSize = throttled ? static_cast<std::size_t>(config::SYNC_THROTTLE_BATCH_SIZE) : count;
  for (std::size_t start = 0; start < count; start += stepSize) {
    std::vector<std::size_t> step;
    for (std::size_t i = start; i < std::min(count, start + stepSize); ++i) step.push_back(i);
    run->steps.push_back(std::move(step));
  }
  if (throttled) {
    log::info(kPrefix, fmt::format("Large queue detected ({} items) - using throttled sync", count));
    log::info(kPrefix, fmt::format("Throttled sync: {} batches of {} items", run->steps.size(), stepSize));
  } else {
    log::info(kPrefix,
              fmt::format("Processing {} items using BULK sync ({} waiting for backoff)", count, run->plan.waiting));
  }
  if (run->plan.nextEligibleAt) scheduleWake(*run->plan.nextEligibleAt);
  pushStep(run);
}

void SyncEngine::pushStep(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  if (run->step >= run->steps.size()) return fetchConflicted(run);
  if (deps_.health.state() == account::ConnectionState::Offline) {
    log::info(kPrefix, "Went offline during throttled sync, pausing");
    return finishRun(run, ok());
  }
  if (accountId() != run->accountId) return finishRun(run, Status::failure("The account changed during the sync"));
  run->upsertStages.assign(kPushStages, {});
  run->deleteTables.clear();
  run->upsertsAnswered = false;
  std::map<Collection, std::vector<std::size_t>> upserts;
  for (const std::size_t index : run->steps[run->step]) {
    const RecordPush& record = run->plan.records[index];
    (record.kind == PushKind::Delete ? run->deleteTables : upserts)[record.collection].push_back(index);
  }
  for (const Collection collection : kPushOrder) {
    const auto found = upserts.find(collection);
    if (found == upserts.end()) continue;
    for (auto& records : sliceUpserts(run->plan.records, found->second)) {
      run->upsertStages[pushStage(collection)].push_back(UpsertSlice{collection, std::move(records)});
    }
  }
  pushUpserts(run, 0);
}

// The slices of one push stage, whatever their table, sent a few at a time so that a large push never floods the
// backend (or a slow uplink) into time-outs: at most SYNC_MAX_SLICES_IN_FLIGHT slices and SYNC_MAX_BYTES_IN_FLIGHT
// of text, and always at least one slice.
struct SliceFeed {
  std::vector<UpsertSlice> slices;
  std::size_t next = 0;
  std::size_t outstanding = 0;
  std::size_t inFlight = 0;
  std::size_t bytesInFlight = 0;
  std::size_t stage = 0;
  std::vector<AnsweredSlice> answered;  // not settled yet
};

namespace {

std::size_t bytesOf(const UpsertSlice& slice, const PushPlan& plan) {
  std::size_t bytes = 0;
  for (const std::size_t index : slice.records) bytes += plan.records[index].wireBytes;
  return bytes;
}

}  // namespace

std::size_t SyncEngine::nextUpsertStage(const SyncRun& run, std::size_t stage) {
  while (stage < run.upsertStages.size() && run.upsertStages[stage].empty()) ++stage;
  return stage;
}

void SyncEngine::pushUpserts(const std::shared_ptr<SyncRun>& run, std::size_t stage) {
  if (!*run->live) return;
  stage = nextUpsertStage(*run, stage);
  if (stage >= run->upsertStages.size()) {
    run->upsertsAnswered = true;
    return pushDeletesWhenSettled(run);
  }
  auto feed = std::make_shared<SliceFeed>();
  feed->slices = std::move(run->upsertStages[stage]);
  feed->outstanding = feed->slices.size();
  feed->stage = stage;
  fillWindow(run, feed);
}

void SyncEngine::fillWindow(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed) {
  const auto maxSlices = static_cast<std::size_t>(config::SYNC_MAX_SLICES_IN_FLIGHT);
  const auto maxBytes = static_cast<std::size_t>(config::SYNC_MAX_BYTES_IN_FLIGHT);
  while (*run->live && feed->next < feed->slices.size() && feed->inFlight < maxSlices) {
    const UpsertSlice& slice = feed->slices[feed->next];
    const std::size_t bytes = bytesOf(slice, run->plan);
    if (feed->inFlight > 0 && feed->bytesInFlight + bytes > maxBytes) return;
    ++feed->next;
    ++feed->inFlight;
    feed->bytesInFlight += bytes;
    sendSlice(run, feed, slice, bytes);
  }
}

void SyncEngine::sendSlice(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed,
                           const UpsertSlice& slice, std::size_t bytes) {
  std::weak_ptr<bool> alive = alive_;
  const std::string tableName(store::nameOf(slice.collection));
  rpc_->callWithBody("bulk_upsert_with_conflict_resolution",
                     upsertParameters(tableName, run->plan.records, slice.records), run->token,
                     config::SYNC_TIMEOUT_MS, run->live,
                     [this, alive, run, feed, &slice, bytes, tableName](RpcAnswer answer) {
                       if (!alive.lock()) return;
                       if (answer.ok && answer.body.contains("summary")) {
                         const Json& summary = answer.body["summary"];
                         log::info(kPrefix, fmt::format("Bulk upsert {}: {} updated, {} conflicts, {} errors",
                                                        tableName, summary.value("updated", 0),
                                                        summary.value("conflicts", 0), summary.value("errors", 0)));
                       } else if (!answer.ok) {
                         log::error(kPrefix, fmt::format("Bulk upsert error for {}:", tableName), answer.error);
                       }
                       // The next slices leave before this answer is settled: the backend does not wait on local
                       // writes.
                       --feed->inFlight;
                       feed->bytesInFlight -= bytes;
                       fillWindow(run, feed);
                       feed->answered.push_back(AnsweredSlice{&slice, std::move(answer)});
                       settleSoon(run, feed);
                     });
}

// Answers are gathered for a moment and settled together: each settling transaction ends in a disk sync, and one
// per slice held the loop (and with it the sending of the next slices) for milliseconds each time. Once every slice
// of the stage has answered there is nothing to wait for: the next stage leaves (its rows need this stage's rows on
// the server, not settled in the local store), then this one settles while the backend works.
void SyncEngine::settleSoon(const std::shared_ptr<SyncRun>& run, const std::shared_ptr<SliceFeed>& feed) {
  std::weak_ptr<bool> alive = alive_;
  auto settle = [this, alive, run, feed] {
    if (!alive.lock() || feed->answered.empty()) return;
    std::vector<AnsweredSlice> answered = std::move(feed->answered);
    feed->answered.clear();
    feed->outstanding -= answered.size();
    ++run->settling;
    if (feed->outstanding == 0) pushUpserts(run, feed->stage + 1);
    settleUpserts(run, answered, [this, run] {
      --run->settling;
      pushDeletesWhenSettled(run);
    });
  };
  if (feed->answered.size() == feed->outstanding) return deps_.scheduler.post(std::move(settle));
  if (feed->answered.size() == 1) deps_.scheduler.schedule(config::SYNC_SETTLE_GATHER_MS, std::move(settle));
}

// The deletes wait for every upsert of the step to be settled: the run's counts and conflicts must be whole by its
// end.
void SyncEngine::pushDeletesWhenSettled(const std::shared_ptr<SyncRun>& run) {
  if (run->upsertsAnswered && run->settling == 0) pushDeletes(run);
}

void SyncEngine::pushDeletes(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  if (run->deleteTables.empty()) return stepDone(run);
  auto outstanding = std::make_shared<std::size_t>(run->deleteTables.size());
  std::weak_ptr<bool> alive = alive_;
  for (const auto& [collection, indexes] : run->deleteTables) {
    Json ids = Json::array();
    for (const std::size_t index : indexes) ids.push_back(run->plan.records[index].recordId);
    const std::string tableName(store::nameOf(collection));
    rpc_->call("bulk_delete", Json{{"p_table_name", tableName}, {"p_ids", std::move(ids)}}, run->token,
               config::SYNC_TIMEOUT_MS, run->live,
               [this, alive, run, indexes, outstanding, tableName](RpcAnswer answer) {
                 if (!alive.lock()) return;
                 if (answer.ok) {
                   log::info(kPrefix, fmt::format("Bulk delete {}: {}/{} deleted", tableName,
                                                  answer.body.value("deleted", 0), answer.body.value("requested", 0)));
                 } else {
                   log::error(kPrefix, fmt::format("Bulk delete error for {}:", tableName), answer.error);
                 }
                 settleDeletes(run, indexes, answer);
                 if (--*outstanding == 0) stepDone(run);
               });
  }
}

void SyncEngine::stepDone(const std::shared_ptr<SyncRun>& run) {
  if (!*run->live) return;
  ++run->step;
  announceSoon();
  if (run->pauseBetweenSteps && run->step < run->steps.size()) {
    std::weak_ptr<bool> alive = alive_;
    deps_.scheduler.schedule(config::SYNC_THROTTLE_DELAY_MS, [this, alive, run] {
      if (alive.lock()) pushStep(run);
    });
    return;
  }
  pushStep(run);
}

}  // namespace varlune::sync
