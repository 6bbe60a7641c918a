/*
 * Builds the account's services in member order and gives the connection monitor a probe that
 * turns one health request into a reachable-or-not answer.
 */
#include "engine/app/AccountServices.hpp"

#include <string>

namespace varlune::app {
namespace {

account::ConnectionHealth::Probe healthProbe(account::CloudAuthApi& api) {
  if (!api.configured()) return {};
  return [&api](std::int64_t timeoutMs, std::function<void(account::ConnectionHealth::ProbeAnswer)> done) {
    api.health(timeoutMs, [done = std::move(done)](account::CloudAnswer answer) {
      // Any answer from the service counts as reachable, except a gateway's "unavailable" family.
      const bool reached = answer.answered && answer.status < 500;
      // A 404 gives reached with an empty text, a 503 gives "status 503", and no answer at all
      // gives the error the answer carries.
      done({reached, answer.elapsedMs,
            reached ? std::string() : (answer.answered ? "status " + std::to_string(answer.status) : answer.error)});
    });
  };
}

}  // namespace

// The session gets a callback that may run after the dataFolder argument is gone, so the lambda
// holds its own copy of the path.
AccountServices::AccountServices(const std::filesystem::path& dataFolder, Scheduler& scheduler, EventSink& events,
                                 account::AuthService::ValuesAccess values, account::AuthService::AnonymousId anonymousId)
    : settings(account::loadCloudSettings(dataFolder)),
      http(scheduler),
      api(settings, http),
      health(scheduler, events, healthProbe(api)),
      session(scheduler, api, [dataFolder] { return account::openSecretStore(dataFolder); }),
      auth(scheduler, events, api, health, session, std::move(values), std::move(anonymousId)),
      feedback(account::loadFeedbackSettings(dataFolder), http) {}

AccountServices::~AccountServices() { http.shutdown(); }

}  // namespace varlune::app
