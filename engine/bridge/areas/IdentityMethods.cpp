// `identity.*`: the anonymous writer's id, made once per data folder.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerIdentityMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("identity.anonymousUserId", withData(services, [](app::DataServices& s, const Json&) {
                  auto id = s.workspace.anonymousUserId();
                  if (!id) return Result<Json>::failure(id.error());
                  return Result<Json>(Json{{"userId", id.value()}});
                }));
}

}  // namespace varlune::bridge
