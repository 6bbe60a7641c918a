// `store.*`: the local database itself (opened on first use, and its file named).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerStoreMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("store.open", withServices(services, [&services](store::StoreServices&, const Json&) -> Result<Json> {
                  return Json{{"file", services.databaseFile().string()}};
                }));
}

}  // namespace varlune::bridge
