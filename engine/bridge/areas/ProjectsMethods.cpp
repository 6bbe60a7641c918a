// `projects.*`: project records, the trash (read whole and emptied in one transaction), and the project tree the
// sidebar shows.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

// The registered lambdas capture nothing: each call receives the services and its parameters
// afresh, so no state is kept here between calls. Methods that need only the store go through
// withServices, while the tree belongs to DataServices and needs withData.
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
                  // There is no failure branch here: the value the store returns becomes the
                  // answer itself.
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
  // The whole trash view in one read, and emptying it in one transaction (all of it or nothing).
  table.addSync("projects.loadTrash", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  auto trash = s.trash.loadTrash(textParam(p, "userId"));
                  if (!trash) return Result<Json>::failure(trash.error());
                  // Moves the trash out of the result rather than copying it, which is allowed
                  // only because the error case has already returned.
                  return std::move(trash).value();
                }));
  table.addSync("projects.emptyTrash",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // Reads one named array into a list of ids and stops at the first entry that is
                  // not a string. For example, "projectIds" holding ["a", 7] gives the failure
                  // "projectIds must hold ids" and the "a" already gathered is dropped. An empty
                  // array gives an empty list, not an error.
                  auto ids = [&p](const char* name) -> Result<std::vector<std::string>> {
                    std::vector<std::string> out;
                    for (const auto& id : p[name]) {
                      if (!id.is_string()) {
                        return Result<std::vector<std::string>>::failure(std::string(name) + " must hold ids");
                      }
                      out.push_back(id.get<std::string>());
                    }
                    return out;
                  };
                  auto projectIds = ids("projectIds");
                  if (!projectIds) return Result<Json>::failure(projectIds.error());
                  // Both lists are read in full before emptyTrash runs, so a bad script id stops
                  // the call before any project is deleted.
                  auto scriptIds = ids("scriptIds");
                  if (!scriptIds) return Result<Json>::failure(scriptIds.error());
                  auto emptied = s.trash.emptyTrash(projectIds.value(), scriptIds.value());
                  if (!emptied) return Result<Json>::failure(emptied.error());
                  // Answers with what the store reports for projects and scripts, not with the
                  // sizes of the lists that were sent.
                  return Json{{"projects", emptied->projects}, {"scripts", emptied->scripts}};
                }));
  table.addSync("projects.loadTree", withData(services, [](app::DataServices& s, const Json& p) {
                  // The tree's own result is returned as it stands, so its failure needs no
                  // translation here.
                  return s.tree.load(textParam(p, "userId"));
                }));
}

}  // namespace varlune::bridge
