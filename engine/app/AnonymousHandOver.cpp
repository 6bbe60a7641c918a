#include "engine/app/AnonymousHandOver.hpp"

#include "engine/app/QueueOwners.hpp"
#include "engine/common/Log.hpp"

#include <array>
#include <stdexcept>

namespace varlune::app {
namespace {

// The interface fields a new account's preferences take over from the preferences already on this device.
constexpr std::array<const char*, 13> kCarriedPreferences{
    "openProjectIds",   "openScriptIds",    "openSceneIds",       "openCharacterIds",  "openLocationIds",
    "openPropIds",      "privateSectionOpen", "publicSectionOpen", "showMainSidebar",  "showSceneSidebar",
    "mainSidebarWidth", "sceneSidebarWidth", "activeScriptId"};

bool anonymousOwner(const store::Json& record, const char* field, const std::string& anonymousId) {
  const std::string owner = record.value(field, std::string());
  return owner.empty() || owner == anonymousId || owner == "unknown";
}

}  // namespace

Result<int> handOverAnonymousProjects(DataServices& data, sync::ChangeQueue* queue, std::int64_t now,
                                      const std::string& anonymousId, const std::string& accountId) {
  using store::Collection;
  store::Database& database = data.store.database;
  log::info("[DB Service]", "Transferring ALL local data to account " + accountId);
  // Changes still gathering in memory are written first, so that they are given to their owners with the rest.
  if (queue) queue->flush();
  std::vector<store::Json> movedProjects;
  int versions = 0;
  bool preferencesCreated = false;
  // One transaction: the projects, the versions' authors, the preferences and the queued changes move together
  // or not at all.
  const store::WriteOutcome outcome = database.write([&](store::Writer& writer) {
    movedProjects.clear();
    versions = 0;
    preferencesCreated = false;
    auto projects = database.find(Collection::Projects);
    if (!projects) throw std::runtime_error(projects.error());
    for (auto& project : projects.value()) {
      if (!anonymousOwner(project, "userId", anonymousId)) continue;  // another account's project stays
      project["userId"] = accountId;
      project["syncStatus"] = "pending";
      project["localModifiedAt"] = now;
      writer.put(Collection::Projects, project);
      movedProjects.push_back(std::move(project));
    }
    auto allVersions = database.findFields(Collection::ScriptVersions, {"id", "createdBy"});
    if (!allVersions) throw std::runtime_error(allVersions.error());
    for (const auto& summary : allVersions.value()) {
      if (!anonymousOwner(summary, "createdBy", anonymousId)) continue;
      auto version = writer.get(Collection::ScriptVersions, summary.value("id", std::string()));
      if (!version) continue;
      (*version)["createdBy"] = accountId;
      (*version)["syncStatus"] = "pending";
      (*version)["localModifiedAt"] = now;
      writer.put(Collection::ScriptVersions, *version);
      ++versions;
    }
    const std::string preferencesId = "prefs-" + accountId;
    if (writer.contains(Collection::UserPreferences, preferencesId)) {
      log::info("[DB Service]", "User already has preferences, keeping existing");
    } else {
      auto existing = database.find(Collection::UserPreferences, std::nullopt, store::Order{"id"});
      if (!existing) throw std::runtime_error(existing.error());
      if (!existing.value().empty()) {
        const store::Json& first = existing.value().front();
        store::Json preferences{{"id", preferencesId}, {"userId", accountId}};
        for (const char* field : kCarriedPreferences) {
          if (first.contains(field)) preferences[field] = first[field];
        }
        preferences["syncStatus"] = "pending";
        preferences["localModifiedAt"] = now;
        writer.put(Collection::UserPreferences, preferences);
        preferencesCreated = true;
      }
    }
    // Queued changes follow their records' owners: the anonymous writer's own go up for this account, those to
    // another account's records wait for that account. Set in place: an item can hold a whole script.
    settleQueuedOwners(database, writer, anonymousId, accountId);
  });
  if (!outcome.status) return Result<int>::failure(outcome.status.error());
  // The queue items of the moved projects (the others are queued again by the full sync, as pending records).
  if (queue) {
    for (auto& project : movedProjects) {
      const std::string id = project.value("id", std::string());
      queue->enqueueChange(store::nameOf(Collection::Projects), id, store::ChangeOperation::Update, std::move(project));
    }
  }
  if (preferencesCreated) log::info("[DB Service]", "Created user preferences from existing");
  log::info("[DB Service]", "Transferred " + std::to_string(movedProjects.size()) + " projects");
  log::info("[DB Service]", "Transferred " + std::to_string(versions) + " script versions");
  log::info("[DB Service]", "Data ownership transfer complete: " + std::to_string(movedProjects.size()) +
                                " projects, " + std::to_string(versions) + " versions");
  return static_cast<int>(movedProjects.size());
}

}  // namespace varlune::app
