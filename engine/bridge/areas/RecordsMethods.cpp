// `records.*`: generic access to one record by collection name. The record services (projects, scripts, ...) are the
// usual road; these are for the rest.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {
namespace {

// The collections the interface may address by name: the replicated ones, not the replication engine's own.
Result<store::Collection> replicatedCollection(const Json& params) {
  const auto& name = params["collection"].get_ref<const std::string&>();
  auto collection = store::collectionNamed(name);
  if (!collection || *collection == store::Collection::SyncQueue || *collection == store::Collection::SyncState) {
    return Result<store::Collection>::failure("unknown collection '" + name + "'");
  }
  return *collection;
}

}  // namespace

void registerRecordsMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("records.save", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  return saved(s.records.saveRecord(collection.value(), p["fields"]));
                }));
  table.addSync("records.remove", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  auto removed = s.records.removeRecord(collection.value(), textParam(p, "id"));
                  if (!removed) return Result<Json>::failure(removed.error());
                  return Json(removed.value());
                }));
  table.addSync("records.get", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  auto found = s.database.get(collection.value(), textParam(p, "id"));
                  if (!found) return Result<Json>::failure(found.error());
                  return optionalRecord(std::move(found).value());
                }));
}

}  // namespace varlune::bridge
