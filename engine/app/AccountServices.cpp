#include "engine/app/AccountServices.hpp"

#include "engine/app/AppServices.hpp"
#include "engine/common/Log.hpp"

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
          }) {
  auth.setAccountArrived([&app](const std::string& anonymousId, const std::string& accountId) {
    auto moved = handOverAnonymousProjects(app, anonymousId, accountId);
    if (!moved) log::error("[DB Service]", "Error transferring data ownership:", moved.error());
  });
}

AccountServices::~AccountServices() { http.shutdown(); }

Result<int> handOverAnonymousProjects(AppServices& app, const std::string& anonymousId, const std::string& accountId) {
  auto data = app.data();
  if (!data) return Result<int>::failure(data.error());
  store::ProjectRecords& projects = data.value()->store.projects;
  log::info("[DB Service]", "Transferring the anonymous writer's local data to account " + accountId);
  std::vector<store::Json> all = projects.loadProjects(anonymousId);
  for (auto& trashed : projects.loadTrashedProjects(anonymousId)) all.push_back(std::move(trashed));
  int moved = 0;
  for (const auto& project : all) {
    const std::string owner = project.value("userId", std::string());
    if (owner != anonymousId && !owner.empty()) continue;  // another account's project stays where it is
    auto saved = projects.saveProject({{"id", project["id"]}, {"userId", accountId}});
    if (!saved) return Result<int>::failure(saved.error());
    ++moved;
  }
  log::info("[DB Service]", "Transferred " + std::to_string(moved) + " projects");
  return moved;
}

}  // namespace varlune::app
