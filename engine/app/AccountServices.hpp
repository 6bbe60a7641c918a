// The account's services, built in dependency order over the engine's loop: the backend settings, the HTTP
// transport, the auth calls, the connection monitor, the session and the auth service. Built with the engine, but
// nothing touches the network, the keyring or the database until the first call that needs it.
#pragma once

#include "engine/account/AuthService.hpp"
#include "engine/account/CloudAuthApi.hpp"
#include "engine/account/CloudSettings.hpp"
#include "engine/account/ConnectionHealth.hpp"
#include "engine/account/CurlHttpClient.hpp"
#include "engine/account/FeedbackForm.hpp"
#include "engine/account/SessionKeeper.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Scheduler.hpp"

#include <filesystem>

namespace varlune::app {

class AppServices;

class AccountServices {
 public:
  AccountServices(const std::filesystem::path& dataFolder, Scheduler& scheduler, EventSink& events,
                  AppServices& app);
  ~AccountServices();  // stops the transport first: no answer arrives for a service that is gone
  AccountServices(const AccountServices&) = delete;
  AccountServices& operator=(const AccountServices&) = delete;

  account::CloudSettings settings;
  account::CurlHttpClient http;
  account::CloudAuthApi api;
  account::ConnectionHealth health;
  account::SessionKeeper session;
  account::AuthService auth;
  // The feedback form's sending side, over the same transport.
  account::FeedbackForm feedback;
};

// Gives the anonymous writer's local projects (trashed ones too) to the account that has just signed in. Projects
// of any other account never move. Answers how many moved.
Result<int> handOverAnonymousProjects(AppServices& app, const std::string& anonymousId, const std::string& accountId);

}  // namespace varlune::app
