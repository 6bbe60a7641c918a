#include "engine/app/AccountServices.hpp"

#include "engine/app/AppServices.hpp"
#include "engine/app/QueueOwners.hpp"
#include "engine/common/Log.hpp"

#include <array>
#include <stdexcept>

namespace varlune::app {
namespace {

account::ConnectionHealth::Probe healthProbe(account::CloudAuthApi& api) {
  if (!api.configured()) return {};
  return [&api](std::int64_t timeoutMs, std::function<void(account::ConnectionHealth::ProbeAnswer)> done) {
    api.health(timeoutMs, [done = std::move(done)](account::CloudAnswer answer) {
      // Any answer from the service counts as reachable, except a gateway's "unavailable" family.
      const bool reached = answer.answered && answer.status < 500;
      done({reached, answer.elapsedMs,
            reached ? std::string() : (answer.answered ? "status " + std::to_string(answer.status) : answer.error)});
    });
  };
}

}  // namespace

AccountServices::AccountServices(const std::filesystem::path& dataFolder, Scheduler& scheduler, EventSink& events,
                                 AppServices& app)
    : settings(account::loadCloudSettings(dataFolder)),
      http(scheduler),
      api(settings, http),
      health(scheduler, events, healthProbe(api)),
      session(scheduler, api, [dataFolder] { return account::openSecretStore(dataFolder); }),
      auth(
          scheduler, events, api, health, session,
          [&app]() -> Result<store::KeyValueStore*> {
            auto data = app.data();
            if (!data) return Result<store::KeyValueStore*>::failure(data.error());
            return &data.value()->store.values;
          },
          [&app]() -> Result<std::string> {
            auto data = app.data();
            if (!data) return Result<std::string>::failure(data.error());
            return data.value()->workspace.anonymousUserId();
          }),
      feedback(account::loadFeedbackSettings(dataFolder), http) {
  auth.setAccountArrived([&app](const std::string& anonymousId, const std::string& accountId) {
    auto moved = handOverAnonymousProjects(app, anonymousId, accountId);
    if (!moved) log::error("[DB Service]", "Error transferring data ownership:", moved.error());
  });
  // The sync engine lives over the open database: these reach it once it exists.
  auth.setSessionSettled([&app](const account::AppUser& user, bool atStartUp, bool confirmed) {
    if (!app.data() || !app.syncEngine()) return;
    app.syncEngine()->onSessionSettled(user.id, atStartUp, confirmed);
  });
  health.onChange([&app](account::ConnectionState state) {
    if (app.syncEngine()) app.syncEngine()->onConnectionChanged(state);
  });
}

AccountServices::~AccountServices() { http.shutdown(); }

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

Result<int> handOverAnonymousProjects(AppServices& app, const std::string& anonymousId, const std::string& accountId) {
  using store::Collection;
  auto data = app.data();
  if (!data) return Result<int>::failure(data.error());
  store::Database& database = data.value()->store.database;
  log::info("[DB Service]", "Transferring ALL local data to account " + accountId);
  // Changes still gathering in memory are written first, so that they are given to their owners with the rest.
  if (auto* queue = app.changeQueue()) queue->flush();
  const std::int64_t now = app.scheduler().nowMs();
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
  if (auto* queue = app.changeQueue()) {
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
