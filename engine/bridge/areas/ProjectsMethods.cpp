// `projects.*`: project records, the trash of projects, and the project tree the sidebar shows.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerProjectsMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("projects.save", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.projects.saveProject(p["fields"]));
                }));
  table.addSync("projects.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.projects.loadProjects(textParam(p, "userId")));
                }));
  table.addSync("projects.get", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return optionalRecord(s.projects.getProject(textParam(p, "id")));
                }));
  table.addSync("projects.softDelete",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.projects.softDeleteProject(textParam(p, "id")));
                }));
  table.addSync("projects.loadTrashed",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.projects.loadTrashedProjects(textParam(p, "userId")));
                }));
  table.addSync("projects.deleteForever",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.projects.removeProjectPermanently(textParam(p, "id")));
                }));
  table.addSync("projects.loadTree", withData(services, [](app::DataServices& s, const Json& p) {
                  return s.tree.load(textParam(p, "userId"));
                }));
}

}  // namespace varlune::bridge
