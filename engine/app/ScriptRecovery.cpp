#include "engine/app/ScriptRecovery.hpp"

#include "engine/app/AppServices.hpp"
#include "engine/app/ConflictCopies.hpp"
#include "engine/common/Log.hpp"
#include "engine/common/Identifier.hpp"
#include "engine/store/ScriptRecords.hpp"

namespace varlune::app {
namespace {

using store::Collection;

constexpr const char* kPrefix = "[Script Integration]";
// Added to the title of the copy that keeps the text of a script deleted on another device.
constexpr const char* kRecoveredTitleSuffix = " (recovered)";

Json withRecovery(Json answer, const std::string& scriptId, const std::string& fromScriptId, const std::string& title,
                  const std::string& projectId, bool restoredFromTrash) {
  answer["recovered"] = Json{{"scriptId", scriptId},
                             {"fromScriptId", fromScriptId},
                             {"title", title},
                             {"projectId", projectId},
                             {"restoredFromTrash", restoredFromTrash}};
  return answer;
}

// The script is in the trash: out it comes, with the text. A text a pull put there since the editor read it is
// kept as a version first.
Result<std::optional<Json>> restoreWithText(DataServices& data, const Json& script, const std::string& content) {
  const std::string scriptId = script.value("id", std::string());
  log::info(kPrefix, "Script " + scriptId + " was moved to the trash elsewhere while it was edited: restoring it");
  if (data.replacedScripts.replacedSinceRead(scriptId) && !script.value("content", std::string()).empty()) {
    auto kept = keepConflictCopy(data, script);
    if (!kept) return Result<std::optional<Json>>::failure(kept.error());
  }
  data.replacedScripts.noteRead(scriptId);
  auto saved = data.saveRoad.saveContent(scriptId, content);
  if (!saved) return Result<std::optional<Json>>::failure(saved.error());
  // Restored after the save: the restore's queued snapshot, the newest, carries both the text and the cleared
  // deletedAt up (a later snapshot without the field would leave the cloud's copy in the trash).
  if (!data.store.scripts.restoreScriptRecord(scriptId).success) {
    return Result<std::optional<Json>>::failure("The script could not be restored from the trash");
  }
  return std::optional<Json>(withRecovery(std::move(saved).value(), scriptId, scriptId, script.value("title", ""),
                                          script.value("projectId", ""), true));
}

// A place for the copy: the script's project, out of the trash; or, when the project is gone too, a new one like it.
Result<std::string> projectForCopy(DataServices& data, const OpenedScripts::Origin& origin) {
  auto project = data.store.database.get(Collection::Projects, origin.projectId);
  if (!project) return Result<std::string>::failure(project.error());
  if (project.value()) return origin.projectId;  // a trashed one comes out with the copy
  const std::string projectId = varlune::generateRandomId("project");
  auto made = data.store.projects.saveProject(
      Json{{"id", projectId}, {"name", origin.projectName}, {"isPrivate", origin.isPrivate}, {"userId", origin.ownerId}});
  if (!made) return Result<std::string>::failure(made.error());
  log::info(kPrefix, "Made project " + projectId + " again for the text of a deleted script");
  return projectId;
}

Result<std::optional<Json>> copyWithText(DataServices& data, const std::string& scriptId, const std::string& content) {
  const OpenedScripts::Origin* origin = data.openedScripts.origin(scriptId);
  if (origin == nullptr) return Result<std::optional<Json>>::failure("Script not found");
  log::info(kPrefix, "Script " + scriptId + " was deleted elsewhere while it was edited: keeping the text in a copy");
  auto projectId = projectForCopy(data, *origin);
  if (!projectId) return Result<std::optional<Json>>::failure(projectId.error());
  const std::string copyId = varlune::generateRandomId("script");
  const std::string title = origin->title + kRecoveredTitleSuffix;
  auto made = data.store.scripts.saveScript(Json{{"id", copyId}, {"title", title}, {"projectId", projectId.value()}});
  if (!made) return Result<std::optional<Json>>::failure(made.error());
  if (auto project = data.store.database.get(Collection::Projects, projectId.value());
      project && project.value() && store::isTrashed(*project.value())) {
    (void)data.store.scripts.restoreScriptRecord(copyId);  // brings the project out of the trash with it
  }
  data.openedScripts.noteCopy(scriptId, copyId);
  data.openedScripts.noteOpened(copyId, OpenedScripts::Origin{title, projectId.value(), origin->projectName,
                                                              origin->ownerId, origin->isPrivate});
  auto saved = data.saveRoad.saveContent(copyId, content);
  if (!saved) return Result<std::optional<Json>>::failure(saved.error());
  return std::optional<Json>(withRecovery(std::move(saved).value(), copyId, scriptId, title, projectId.value(), false));
}

}  // namespace

const OpenedScripts::Origin* OpenedScripts::origin(const std::string& scriptId) const {
  const auto found = origins_.find(scriptId);
  return found == origins_.end() ? nullptr : &found->second;
}

std::optional<std::string> OpenedScripts::copyOf(const std::string& scriptId) const {
  const auto found = copies_.find(scriptId);
  if (found == copies_.end()) return std::nullopt;
  return found->second;
}

void noteOpenedScript(DataServices& data, const Json& script) {
  OpenedScripts::Origin origin{script.value("title", std::string()), script.value("projectId", std::string()), {}, {},
                               true};
  if (auto project = data.store.database.get(Collection::Projects, origin.projectId); project && project.value()) {
    origin.projectName = project.value()->value("name", std::string());
    origin.ownerId = project.value()->value("userId", std::string());
    origin.isPrivate = project.value()->value("isPrivate", true);
  }
  data.openedScripts.noteOpened(script.value("id", std::string()), std::move(origin));
}

Result<std::optional<Json>> saveIntoDeletedScript(DataServices& data, const std::string& scriptId,
                                                  const std::string& content) {
  auto script = data.store.database.get(Collection::Scripts, scriptId);
  if (!script) return Result<std::optional<Json>>::failure(script.error());
  if (script.value()) {
    if (!store::isTrashed(*script.value())) return std::optional<Json>();
    return restoreWithText(data, *script.value(), content);
  }
  // Gone for good. Saves after the first go to the copy made for them, as long as it is there.
  if (auto copyId = data.openedScripts.copyOf(scriptId)) {
    auto copy = data.store.database.get(Collection::Scripts, *copyId);
    if (copy && copy.value() && !store::isTrashed(*copy.value())) {
      auto saved = data.saveRoad.saveContent(*copyId, content);
      if (!saved) return Result<std::optional<Json>>::failure(saved.error());
      return std::optional<Json>(withRecovery(std::move(saved).value(), *copyId, scriptId,
                                              copy.value()->value("title", ""), copy.value()->value("projectId", ""),
                                              false));
    }
  }
  return copyWithText(data, scriptId, content);
}

}  // namespace varlune::app
