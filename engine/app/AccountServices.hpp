// The account's services, built in dependency order over the engine's loop: the backend settings, the HTTP
// transport, the auth calls, the connection monitor, the session and the auth service. Built with the engine, but
// nothing touches the network, the keyring or the database until the first call that needs it. What they set off
// elsewhere (the hand-over of the anonymous writer's projects, the sync engine's start and connection changes) is
// wired by the composition root, AppServices; these services know nothing above them.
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

class AccountServices {
 public:
  // values and anonymousId reach the open database's key-value store and the anonymous writer's id.
  AccountServices(const std::filesystem::path& dataFolder, Scheduler& scheduler, EventSink& events,
                  account::AuthService::ValuesAccess values, account::AuthService::AnonymousId anonymousId);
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

}  // namespace varlune::app
