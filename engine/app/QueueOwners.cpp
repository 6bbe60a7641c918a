#include "engine/app/QueueOwners.hpp"

#include "engine/common/Log.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace varlune::app {
namespace {

using store::Collection;
using store::Json;

// An owner field that names no account: the anonymous writer's records, and those written before owners were kept.
bool anonymousOwner(const std::string& owner, const std::string& anonymousId) {
  return owner.empty() || owner == anonymousId || owner == "unknown";
}

// Finds the account that owns a record from the live records, or, for a record no longer here (deleted since it was
// queued), from the snapshots queued for it.
class OwnerLookup {
 public:
  OwnerLookup(store::Database& database, store::Writer& writer, const std::vector<Json>& items)
      : database_(database), writer_(writer) {
    for (const Json& item : items) {
      queued_[{item.value("collectionName", std::string()), item.value("documentId", std::string())}].push_back(
          item.value("id", std::string()));
    }
  }

  std::optional<std::string> ownerOf(Collection collection, const std::string& id, int depth = 0) {
    if (depth > 2) return std::nullopt;
    auto parent = parentOf(collection, id);
    if (!parent) return std::nullopt;
    switch (collection) {
      case Collection::Projects:
      case Collection::UserPreferences:
        return parent;
      case Collection::Scripts:
        return ownerOf(Collection::Projects, *parent, depth + 1);
      default:
        return ownerOf(Collection::Scripts, *parent, depth + 1);
    }
  }

 private:
  std::optional<std::string> parentOf(Collection collection, const std::string& id) {
    const std::string field(store::ownerFieldOf(collection));
    const auto& live = liveParents(collection);
    if (const auto found = live.find(id); found != live.end()) return found->second;
    // Gone from this device: the newest queued snapshot that names it.
    const auto items = queued_.find({std::string(store::nameOf(collection)), id});
    if (items == queued_.end()) return std::nullopt;
    for (auto item = items->second.rbegin(); item != items->second.rend(); ++item) {
      auto stored = writer_.get(Collection::SyncQueue, *item);
      if (!stored) continue;
      // A delete names the owner the record had when it went; a snapshot names it in its data.
      const auto owner = stored->find("ownerId");
      if (owner != stored->end() && owner->is_string()) return owner->get<std::string>();
      const auto data = stored->find("data");
      if (data == stored->end() || !data->is_object()) continue;
      const auto value = data->find(field);
      if (value != data->end() && value->is_string()) return value->get<std::string>();
    }
    return std::nullopt;
  }

  const std::map<std::string, std::string>& liveParents(Collection collection) {
    auto [slot, added] = live_.try_emplace(collection);
    if (!added) return slot->second;
    const std::string field(store::ownerFieldOf(collection));
    auto records = database_.findFields(collection, {"id", field});
    if (!records) throw std::runtime_error(records.error());
    for (const Json& record : records.value()) {
      slot->second.emplace(record.value("id", std::string()), record.value(field, std::string()));
    }
    return slot->second;
  }

  store::Database& database_;
  store::Writer& writer_;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> queued_;
  std::map<Collection, std::map<std::string, std::string>> live_;
};

}  // namespace

std::size_t settleQueuedOwners(store::Database& database, store::Writer& writer, const std::string& anonymousId,
                               const std::string& accountId) {
  auto items = database.findFields(Collection::SyncQueue, {"id", "accountId", "collectionName", "documentId"});
  if (!items) throw std::runtime_error(items.error());
  OwnerLookup owners(database, writer, items.value());
  std::size_t moved = 0;
  for (const Json& item : items.value()) {
    const std::string id = item.value("id", std::string());
    const std::string tagged = item.value("accountId", std::string());
    const auto collection = store::collectionNamed(item.value("collectionName", std::string()));
    std::optional<std::string> owner;
    if (collection && *collection != Collection::SyncQueue && *collection != Collection::SyncState) {
      owner = owners.ownerOf(*collection, item.value("documentId", std::string()));
    }
    std::string target = tagged;
    if (owner && !anonymousOwner(*owner, anonymousId)) {
      target = *owner;  // an account's record: its changes are that account's, whoever typed them
    } else if (anonymousOwner(tagged, anonymousId)) {
      target = accountId;  // the anonymous writer's own change (or one whose record this device no longer knows)
    }
    if (target == tagged) continue;
    if (writer.updateFieldsIf(Collection::SyncQueue, id, Json{{"accountId", target}},
                              store::Filter{"id", id})) {
      ++moved;
    }
  }
  if (moved > 0) log::info("[DB Service]", fmt::format("Gave {} queued changes to the accounts owning their records", moved));
  return moved;
}

}  // namespace varlune::app
