// `kv.*`: the local key-value settings.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {
namespace {

// The engine's own keys (the anonymous id, the signed-in user, the session's name) are not the interface's to touch.
Status unreserved(const Json& params) {
  // Binds to the string inside params without copying it, so the reference lasts no longer than
  // params. A key of another JSON type makes get_ref throw instead of returning a failed Status.
  const auto& key = params["key"].get_ref<const std::string&>();
  if (store::KeyValueStore::isReserved(key)) return Status::failure("The key '" + key + "' is reserved");
  return ok();
}

}  // namespace

void registerKeyValueMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("kv.get", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // The check comes before the store is touched, so a reserved key is answered
                  // with the refusal whether or not it has a value.
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  auto value = s.values.get(textParam(p, "key"));
                  if (!value) return Result<Json>::failure(value.error());
                  // An absent key is a successful answer of null. A failure is kept for a read
                  // that went wrong, so callers can tell the two apart.
                  return value.value() ? Json(*value.value()) : Json(nullptr);
                }));
  table.addSync("kv.set", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  // Set yields only a Status with no value to pass on, so success is answered as a
                  // plain true.
                  Status set = s.values.set(textParam(p, "key"), textParam(p, "value"));
                  if (!set) return Result<Json>::failure(set.error());
                  return Json(true);
                }));
  table.addSync("kv.remove", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  Status removed = s.values.remove(textParam(p, "key"));
                  if (!removed) return Result<Json>::failure(removed.error());
                  return Json(true);
                }));
}

}  // namespace varlune::bridge
