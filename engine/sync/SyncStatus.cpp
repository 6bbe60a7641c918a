/*
 * Turns the stored change queue into two JSON answers, reading the database on each call and
 * keeping nothing between calls. Both functions read the same short field list in creation order,
 * one for totals and parked items, the other from the newest end. A failed read is returned as the
 * caller's failure, never as an empty list.
 */
#include "engine/sync/SyncStatus.hpp"

#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::sync {
namespace {

using store::Collection;

constexpr const char* kUnknownError = "Unknown error";

// An item without a retry count reads as 0, so one that was never tried counts as pending.
bool isFailed(const Json& item) { return item.value("retryCount", 0) >= config::MAX_RETRY_COUNT; }

// The fields the lists need: never the snapshots, which may hold whole scripts.
const std::vector<std::string_view> kListFields{"id",    "collectionName", "documentId", "operation", "retryCount",
                                                "error", "lastAttempt",    "createdAt"};

}  // namespace

Result<Json> queueCounts(store::Database& database) {
  auto items = database.findFields(Collection::SyncQueue, kListFields, std::nullopt, store::Order{"createdAt"});
  if (!items) return Result<Json>::failure(items.error());
  std::int64_t pending = 0;
  Json failedItems = Json::array();
  for (const auto& item : items.value()) {
    if (!isFailed(item)) {
      ++pending;
      continue;
    }
    // Missing fields get defaults here, so each failed entry has the same seven keys whatever the
    // stored item lacks.
    failedItems.push_back({{"id", item.value("id", "")},
                           {"collection", item.value("collectionName", "")},
                           {"recordId", item.value("documentId", "")},
                           {"operation", item.value("operation", "")},
                           {"error", item.contains("error") ? item["error"].get<std::string>() : kUnknownError},
                           {"retryCount", item.value("retryCount", 0)},
                           {"createdAt", item.value("createdAt", std::int64_t{0})}});
  }
  // Taken before the return below, which moves the array away.
  const auto failed = static_cast<std::int64_t>(failedItems.size());
  return Json{{"pending", pending}, {"failed", failed}, {"failedItems", std::move(failedItems)}};
}

Result<Json> newestItems(store::Database& database, int limit) {
  auto items =
      database.findFields(Collection::SyncQueue, kListFields, std::nullopt, store::Order{"createdAt", true});
  if (!items) return Result<Json>::failure(items.error());
  Json list = Json::array();
  const auto& all = items.value();
  // A negative limit becomes 0 before the cast, as -1 would otherwise turn into a huge unsigned
  // count. With 3 items, limit 5 gives 3 and limit -1 gives none.
  const std::size_t count = std::min(all.size(), static_cast<std::size_t>(std::max(limit, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    const Json& item = all[i];
    Json entry{{"id", item.value("id", "")},
               {"table", item.value("collectionName", "")},
               {"recordId", item.value("documentId", "")},
               {"operation", item.value("operation", "")}};
    // Unlike the failed list, an absent error stays absent here, as does lastAttempt, so a reader
    // must test for the key.
    if (item.contains("error")) entry["error"] = item["error"];
    entry["retryCount"] = item.value("retryCount", 0);
    if (item.contains("lastAttempt")) entry["lastAttempt"] = item["lastAttempt"];
    entry["createdAt"] = item.value("createdAt", std::int64_t{0});
    list.push_back(std::move(entry));
  }
  return Json{{"items", std::move(list)}};
}

}  // namespace varlune::sync
