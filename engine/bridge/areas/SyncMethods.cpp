// `sync.*`: the indicator's status, the queue panel's items and a push on request. The engine pushes status
// changes itself ("sync.changed", "sync.conflict", "sync.fullSync"); these calls only read and ask.
#include "engine/bridge/RegisterMethods.hpp"

#include <functional>

namespace varlune::bridge {
namespace {

constexpr int kDefaultRecentItems = 25;

using Body = std::function<Result<Json>(sync::SyncEngine& engine, const Json& params)>;

// The engine lives over the open database: the first call opens it.
MethodTable::SyncHandler withEngine(app::AppServices& services, Body body) {
  return [&services, body = std::move(body)](const Json& params) -> Result<Json> {
    auto data = services.data();
    if (!data) return Result<Json>::failure(data.error());
    return body(*services.syncEngine(), params);
  };
}

}  // namespace

void registerSyncMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("sync.status", withEngine(services, [](sync::SyncEngine& engine, const Json&) -> Result<Json> {
                  return Json(engine.status());
                }));
  table.addSync("sync.recentItems", withEngine(services, [](sync::SyncEngine& engine, const Json& p) -> Result<Json> {
                  const int limit = p.contains("limit") && p["limit"].is_number_integer() ? p["limit"].get<int>()
                                                                                          : kDefaultRecentItems;
                  return Json(engine.recentItems(limit));
                }));
  table.addSync("sync.run", withEngine(services, [](sync::SyncEngine& engine, const Json&) -> Result<Json> {
                  return Json{{"requested", engine.requestRun()}};
                }));
  // The interface's window gained focus (or became visible): other devices' changes are fetched now.
  table.addSync("sync.pull", withEngine(services, [](sync::SyncEngine& engine, const Json&) -> Result<Json> {
                  return Json{{"started", engine.pullNow(true)}};
                }));
}

}  // namespace varlune::bridge
