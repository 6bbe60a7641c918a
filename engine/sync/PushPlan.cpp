#include "engine/sync/PushPlan.hpp"

#include "engine/config/Configuration.hpp"
#include "engine/sync/WireNames.hpp"

#include <algorithm>
#include <map>

namespace varlune::sync {
namespace {

// The earlier snapshots named beside a base: enough for a run of unanswered pushes, bounded on the wire.
constexpr std::size_t kMaxEarlierSnapshots = 16;

// One record's items, in queue order.
struct Group {
  store::Collection collection;
  std::string recordId;
  std::vector<const Json*> items;
};

bool isParked(const Json& item) { return item.value("parked", false); }

bool belongsTo(const Json& item, const PlanInput& input) {
  const auto owner = item.find("accountId");
  if (owner == item.end() || !owner->is_string()) return true;  // queued before items carried their account
  const auto& id = owner->get_ref<const std::string&>();
  return id == input.accountId || (input.anonymousId && id == *input.anonymousId);
}

// The moment the item may be sent again after its last failure.
std::int64_t eligibleAt(const Json& item) {
  const std::int64_t retries = item.value("retryCount", std::int64_t{0});
  if (retries == 0 || !item.contains("lastAttempt") || !item["lastAttempt"].is_number()) return 0;
  return item["lastAttempt"].get<std::int64_t>() + retryBackoff(retries - 1);
}

// The record's last operation: deletes reset it, a complete snapshot replaces it, a partial one is merged onto it.
RecordPush combine(const Group& group, const PlanInput& input) {
  RecordPush push{group.collection, group.recordId};
  std::optional<Json> snapshot;
  std::optional<Json> baseVersion;  // set on items queued while an earlier snapshot of the record was in flight
  bool deleted = false;
  bool complete = false;  // the snapshot is the whole record, not only the fields one change touched
  std::vector<std::int64_t> earlier;  // the times of the record's whole snapshots queued before the last
  for (const Json* item : group.items) {
    if (const auto base = item->find("baseVersion"); base != item->end() && base->is_string()) baseVersion = *base;
    push.itemIds.push_back(item->value("id", std::string()));
    const std::string operation = item->value("operation", std::string());
    if (operation == "delete") {
      deleted = true;
      snapshot.reset();
      earlier.clear();
      continue;
    }
    deleted = false;
    const auto data = item->find("data");
    const Json incoming = data != item->end() && data->is_object() ? *data : Json{{"id", group.recordId}};
    if (!snapshot || incoming.contains("localModifiedAt")) {
      if (snapshot && complete && (*snapshot)["localModifiedAt"].is_number_integer()) {
        earlier.push_back((*snapshot)["localModifiedAt"].get<std::int64_t>());
      }
      snapshot = incoming;
      complete = incoming.contains("localModifiedAt");
    } else {
      for (const auto& [field, value] : incoming.items()) (*snapshot)[field] = value;
    }
  }
  push.retryCount = group.items.back()->value("retryCount", std::int64_t{0});
  if (deleted || !snapshot) {
    push.kind = PushKind::Delete;
    push.wireBytes = group.recordId.size() + 4;
    return push;
  }
  (*snapshot)["id"] = group.recordId;
  // The server writes only the fields sent: a whole record without a trash mark is out of the trash there too (a
  // restore followed by an edit before the push would otherwise leave the server's copy in the trash).
  if (complete && !snapshot->contains("deletedAt") && store::schemaOf(group.collection).field("deletedAt")) {
    (*snapshot)["deletedAt"] = nullptr;
  }
  if (snapshot->contains("localModifiedAt") && (*snapshot)["localModifiedAt"].is_number()) {
    push.localModifiedAt = (*snapshot)["localModifiedAt"].get<std::int64_t>();
  }
  // The anonymous writer's records go up as the account's.
  const auto owner = snapshot->find("userId");
  if (input.anonymousId && owner != snapshot->end() && owner->is_string() && *owner == *input.anonymousId) {
    *owner = input.accountId;
  }
  // Text that is not valid UTF-8 goes up with replacement characters rather than stopping the push.
  Json wire = toWire(*snapshot);
  // The snapshot names the server version it was based on: the server refuses it over a row written since.
  const auto base = snapshot->find(std::string(kServerVersionField));
  if (!baseVersion && base != snapshot->end() && base->is_string()) baseVersion = *base;
  // Preferences hold no words of the writer and every device writes them: the latest write wins there, as before.
  if (baseVersion && group.collection != store::Collection::UserPreferences) {
    wire[kServerVersionColumn] = *baseVersion;
    // An earlier snapshot may have reached the server without its answer reaching here (a cut, a kill): the row it
    // wrote is this device's own, not a conflicting edit, and the server lets this one go over it.
    std::erase(earlier, push.localModifiedAt.value_or(-1));
    if (earlier.size() > kMaxEarlierSnapshots) earlier.erase(earlier.begin(), earlier.end() - kMaxEarlierSnapshots);
    if (!earlier.empty()) wire[kEarlierSnapshotsColumn] = earlier;
  }
  push.wireText = wire.dump(-1, ' ', false, Json::error_handler_t::replace);
  push.wireBytes = push.wireText.size();
  return push;
}

}  // namespace

std::int64_t retryBackoff(std::int64_t failures) {
  std::int64_t delay = config::RETRY_DELAY;
  for (std::int64_t i = 0; i < failures && delay < config::RETRY_MAX_DELAY; ++i) delay *= 2;
  return std::min<std::int64_t>(delay, config::RETRY_MAX_DELAY);
}

bool itemFailed(const Json& item) {
  return isParked(item) || item.value("retryCount", std::int64_t{0}) >= config::MAX_RETRY_COUNT;
}

PushPlan planPush(const std::vector<Json>& items, const PlanInput& input) {
  PushPlan plan;
  std::map<std::pair<store::Collection, std::string>, std::size_t> index;
  std::vector<Group> groups;
  for (const Json& item : items) {
    if (!belongsTo(item, input)) {
      plan.foreignItems.push_back(item.value("id", std::string()));
      continue;
    }
    const auto collection = replicatedCollection(item.value("collectionName", std::string()));
    if (!collection) continue;  // never sent: the engine parks it
    const std::string recordId = item.value("documentId", std::string());
    const auto [slot, added] = index.emplace(std::make_pair(*collection, recordId), groups.size());
    if (added) groups.push_back(Group{*collection, recordId, {}});
    groups[slot->second].items.push_back(&item);
  }

  std::vector<RecordPush> ready;
  for (const Group& group : groups) {
    const Json& newest = *group.items.back();
    if (isParked(newest)) continue;  // shown as failed until the record is written again
    const std::int64_t at = eligibleAt(newest);
    if (at > input.nowMs) {
      ++plan.waiting;
      plan.nextEligibleAt = plan.nextEligibleAt ? std::min(*plan.nextEligibleAt, at) : at;
      continue;
    }
    ready.push_back(combine(group, input));
  }
  // Tables in push order; within a table, queue order (stable).
  std::stable_sort(ready.begin(), ready.end(), [](const RecordPush& a, const RecordPush& b) {
    const auto rank = [](store::Collection c) {
      return std::find(kPushOrder.begin(), kPushOrder.end(), c) - kPushOrder.begin();
    };
    return rank(a.collection) < rank(b.collection);
  });
  plan.records = std::move(ready);
  return plan;
}

std::vector<std::vector<std::size_t>> sliceUpserts(const std::vector<RecordPush>& records,
                                                   const std::vector<std::size_t>& ofOneTable) {
  std::vector<std::vector<std::size_t>> slices;
  std::size_t bytes = 0;
  for (const std::size_t index : ofOneTable) {
    const std::size_t size = records[index].wireBytes;
    const bool full = !slices.empty() && (slices.back().size() >= static_cast<std::size_t>(config::BULK_SYNC_BATCH_SIZE) ||
                                          bytes + size > static_cast<std::size_t>(config::SYNC_SLICE_MAX_BYTES));
    if (slices.empty() || full) {
      slices.emplace_back();
      bytes = 0;
    }
    slices.back().push_back(index);
    bytes += size;
  }
  return slices;
}

std::string upsertParameters(std::string_view tableName, const std::vector<RecordPush>& records,
                             const std::vector<std::size_t>& slice) {
  std::size_t size = tableName.size() + 40;
  for (const std::size_t index : slice) size += records[index].wireText.size() + 1;
  std::string text;
  text.reserve(size);
  text += R"({"p_table_name":)";
  text += Json(tableName).dump();
  text += R"(,"p_data":[)";
  for (std::size_t i = 0; i < slice.size(); ++i) {
    if (i > 0) text += ',';
    text += records[slice[i]].wireText;
  }
  text += "]}";
  return text;
}

}  // namespace varlune::sync
