// `connection.*`: the state of the connection to the cloud backend, and a check of it on demand.
#include "engine/bridge/RegisterMethods.hpp"

#include "engine/app/AccountServices.hpp"

namespace varlune::bridge {

void registerConnectionMethods(MethodTable& table, app::AppServices& services) {
  account::ConnectionHealth& health = services.account().health;
  table.addSync("connection.state", [&health](const Json&) -> Result<Json> {
    return Json{{"state", account::connectionStateName(health.state())}};
  });
  table.add("connection.check", [&health](const Json&, const Responder& responder) {
    health.check([&health, responder](bool reachable) {
      responder.resolve(Json{{"reachable", reachable}, {"state", account::connectionStateName(health.state())}});
    });
  });
}

}  // namespace varlune::bridge
