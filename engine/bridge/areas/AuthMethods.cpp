// `auth.*`: the account. Each method translates one call into one call
// of the account services; answers that need the network arrive later, on the loop, so no call here waits on it.
// Account answers carry `success` and `error` (never a bridge error), so the interface shows the text as it stands.
#include "engine/bridge/RegisterMethods.hpp"

#include "engine/app/AccountServices.hpp"

#include <optional>
#include <string>

namespace varlune::bridge {
namespace {

std::string text(const Json& params, const char* name) { return params[name].get<std::string>(); }

std::string optionalText(const Json& params, const char* name) {
  return params.contains(name) && params[name].is_string() ? params[name].get<std::string>() : std::string();
}

std::optional<std::string> maybeText(const Json& params, const char* name) {
  if (params.contains(name) && params[name].is_string()) return params[name].get<std::string>();
  return std::nullopt;
}

// The answer of an account call, whenever it comes.
account::AuthService::Answer answerWith(const Responder& responder) {
  return [responder](Json result) { responder.resolve(std::move(result)); };
}

}  // namespace

void registerAuthMethods(MethodTable& table, EngineContext&, app::AppServices& services) {
  app::AccountServices& account = services.account();
  account::AuthService& auth = account.auth;
  account::ConnectionHealth& health = account.health;

  table.add("auth.initialize", [&auth, &health](const Json&, const Responder& responder) {
    // The interface's start is the engine's cue to start watching the connection.
    if (!health.started()) health.start();
    auth.initialize(answerWith(responder));
  });
  table.addSync("auth.currentUser", [&auth](const Json&) -> Result<Json> { return auth.currentState(); });
  table.add("auth.signIn", [&auth](const Json& p, const Responder& responder) {
    auth.signIn(text(p, "email"), text(p, "password"), answerWith(responder));
  });
  table.add("auth.signUp", [&auth](const Json& p, const Responder& responder) {
    auth.signUp(text(p, "email"), text(p, "password"), optionalText(p, "name"), optionalText(p, "origin"),
                answerWith(responder));
  });
  table.addSync("auth.signOut", [&auth](const Json&) -> Result<Json> { return auth.signOut(); });
  table.add("auth.updateProfile", [&auth](const Json& p, const Responder& responder) {
    auth.updateProfile(maybeText(p, "name"), maybeText(p, "avatarUrl"), answerWith(responder));
  });
  table.add("auth.changePassword", [&auth](const Json& p, const Responder& responder) {
    auth.changePassword(text(p, "currentPassword"), text(p, "newPassword"), text(p, "confirmPassword"),
                        answerWith(responder));
  });
  table.add("auth.changeEmail", [&auth](const Json& p, const Responder& responder) {
    auth.changeEmail(text(p, "email"), text(p, "currentPassword"), answerWith(responder));
  });
  table.add("auth.requestPasswordReset", [&auth](const Json& p, const Responder& responder) {
    auth.requestPasswordReset(text(p, "email"), optionalText(p, "origin"), answerWith(responder));
  });
  table.add("auth.completeCallback", [&auth](const Json& p, const Responder& responder) {
    auth.completeCallback(text(p, "query"), text(p, "fragment"), answerWith(responder));
  });
  table.add("auth.updatePassword", [&auth](const Json& p, const Responder& responder) {
    auth.updatePassword(text(p, "password"), answerWith(responder));
  });
}

}  // namespace varlune::bridge
