/*
 * Keeps projects in step with the scripts beneath them. Moving a project to the trash stamps the
 * project first and then its scripts, while permanent deletion works the other way round, so the
 * project record goes last. Both run as a series of separate writes, and an error ends the series
 * with the earlier writes kept. Storage errors are logged here and reach the caller as false,
 * nothing or an empty list.
 */
#include "engine/store/ProjectRecords.hpp"

#include "engine/common/Log.hpp"
#include "engine/store/RecordAccessors.hpp"

#include <fmt/format.h>

namespace varlune::store {

Result<Json> ProjectRecords::saveProject(const Json& fields) {
  // A missing or null id throws here, whereas an id that is present but not a string comes back
  // from saveRecord as a failure.
  requireId(fields, "Project ID is required");
  return records_.saveRecord(Collection::Projects, fields);
}

std::vector<Json> ProjectRecords::loadProjects(const std::string& userId) {
  auto found = values_.isAnonymousUserId(userId) ? records_.database().find(Collection::Projects)
                                                 : records_.database().find(Collection::Projects,
                                                                            Filter{"userId", userId});
  if (!found) {
    log::error("", "Error loading projects:", found.error());
    return {};
  }
  std::vector<Json> projects = std::move(found).value();
  // The query does not look at deletedAt, so trashed projects are dropped from the result
  // afterwards.
  std::erase_if(projects, isTrashed);
  return projects;
}

// A missing project gives nothing without a log line; a trashed one is still returned, since
// deletedAt is not checked.
std::optional<Json> ProjectRecords::getProject(const std::string& id) {
  auto found = records_.database().get(Collection::Projects, id);
  if (!found) {
    log::error("", "Error getting project:", found.error());
    return std::nullopt;
  }
  return std::move(found).value();
}

bool ProjectRecords::softDeleteProject(const std::string& id) {
  // Taken once, so the project and its scripts carry the same deletedAt even though each write
  // sets its own localModifiedAt.
  const std::int64_t stamp = records_.nowMs();
  const auto trash = [stamp](Json& record, std::int64_t) { record["deletedAt"] = stamp; };
  // A missing project ends the method before any script is touched.
  auto project = records_.updateInPlace(Collection::Projects, id, trash, {}, /*queueEntry=*/false);
  if (!project) {
    log::error("", "Error soft deleting project:", project.error());
    return false;
  }
  if (!project->has_value()) {
    log::warn("", fmt::format("Project {} not found for soft delete", id));
    return false;
  }
  auto scripts = records_.database().find(Collection::Scripts, Filter{"projectId", id});
  if (!scripts) {
    log::error("", "Error soft deleting project:", scripts.error());
    return false;
  }
  for (const auto& script : scripts.value()) {
    auto trashed = records_.updateInPlace(Collection::Scripts, script["id"].get<std::string>(), trash);
    if (!trashed) {
      log::error("", "Error soft deleting project:", trashed.error());
      return false;
    }
  }
  log::info("", fmt::format("Soft deleted project {} and {} scripts", id, scripts->size()));
  // The project's own entry was held back above, so it enters the queue after the entries of its
  // scripts.
  records_.queue(Collection::Projects, id, ChangeOperation::Update, **project);
  return true;
}

// Matches userId for every caller; the anonymous exception of loadProjects does not apply here.
std::vector<Json> ProjectRecords::loadTrashedProjects(const std::string& userId) {
  auto found = records_.database().find(Collection::Projects, Filter{"userId", userId});
  if (!found) {
    log::error("", "Error loading trashed projects:", found.error());
    return {};
  }
  std::vector<Json> projects = std::move(found).value();
  std::erase_if(projects, [](const Json& project) { return !isTrashed(project); });
  return projects;
}

bool ProjectRecords::removeProjectPermanently(const std::string& id) {
  auto found = records_.database().find(Collection::Scripts, Filter{"projectId", id});
  if (!found) {
    log::error("", "Error permanently deleting project:", found.error());
    return false;
  }
  const std::vector<Json>& scripts = found.value();
  for (const auto& script : scripts) {
    // Stopping at the first failure keeps the project record, so a repeated call finds the scripts
    // that remain and carries on.
    if (!scripts_.removeScriptPermanently(script["id"].get<std::string>())) {
      log::error("", "Error permanently deleting project:", "a script could not be deleted");
      return false;
    }
  }
  auto removed = records_.removeRecord(Collection::Projects, id);
  if (!removed) {
    log::error("", "Error permanently deleting project:", removed.error());
    return false;
  }
  log::info("", fmt::format("Permanently deleted project {} and {} scripts", id, scripts.size()));
  return true;
}

}  // namespace varlune::store
