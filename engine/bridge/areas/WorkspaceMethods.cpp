// `workspace.*`: the first-run workspace (the sample project for a writer without projects).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerWorkspaceMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("workspace.ensureSampleProject", withData(services, [](app::DataServices& s, const Json& p) {
                  return s.workspace.ensureSampleProject(textParam(p, "userId"));
                }));
}

}  // namespace varlune::bridge
