/*
 * Moves the service between the anonymous writer and an account by chaining asynchronous cloud
 * calls. becomeAnonymous and becomeAccount do nearly all the switching and set the user and its
 * flags before hooks and events run, so listeners see the new state. Start-up loads the tokens,
 * asks the server whose they are and falls back to the cached user when no answer comes; the next
 * "online" signal then tries again. Sign-in, sign-up and link flows adopt their tokens in session_
 * before they switch the user. Profile and password changes first get a usable token through
 * withToken.
 */
#include "engine/account/AuthService.hpp"

#include "engine/account/CallbackLink.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <regex>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";

// Copies the fields after "success", so a field with that same name would overwrite the true.
Json succeeded(Json fields = Json::object()) {
  Json out{{"success", true}};
  for (auto& [key, value] : fields.items()) out[key] = value;
  return out;
}

// The error is either a short key such as "weakPassword" or a readable message, often the server's
// own; callers of the service must be ready for both.
Json failed(const std::string& error) { return Json{{"success", false}, {"error", error}}; }

// Counts characters, not bytes: "at least 8 characters" holds for any script.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  // In UTF-8 a continuation byte has the top bits 10, so only the first byte of a character is
  // counted. "é" is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, which makes 1. A
  // letter followed by a separate combining mark still counts as 2.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

bool emailShaped(const std::string& email) {
  static const std::regex pattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return std::regex_match(email, pattern);
}

// origin + "/auth/callback" when origin is a bare origin (scheme://host[:port]); else nothing, so a crafted value
// cannot point the confirmation link somewhere else on a path of its choosing.
std::string callbackAddress(const std::string& origin, const std::string& query = {}) {
  // After "://" no slash, space, "?", "#" or "@" may follow, so even a trailing slash is refused
  // and the path added below cannot get a double one. Custom schemes pass as well as web ones.
  static const std::regex bareOrigin(R"(^[a-zA-Z][a-zA-Z0-9+.-]*://[^/\s?#@]+$)");
  if (!std::regex_match(origin, bareOrigin)) return {};
  return origin + std::string(config::AUTH_CALLBACK_PATH) + query;
}

}  // namespace

AuthService::AuthService(Scheduler& scheduler, EventSink& events, CloudAuthApi& api, ConnectionHealth& health,
                         SessionKeeper& session, ValuesAccess values, AnonymousId anonymousId)
    : scheduler_(scheduler),
      events_(events),
      api_(api),
      health_(health),
      session_(session),
      values_(std::move(values)),
      anonymousId_(std::move(anonymousId)) {
  // The hooks below capture this, and health_ and session_ are only referenced here, so they may
  // outlive the service. Each hook tests this weak copy first and does nothing once alive_ is
  // gone.
  std::weak_ptr<bool> alive = alive_;
  health_.onChange([this, alive](ConnectionState state) {
    // Only a user taken from the cache still needs the server's word; for a confirmed or anonymous
    // user, coming online changes nothing here.
    if (alive.lock() && state == ConnectionState::Online && fromCache_) revalidate();
  });
  session_.onEnded([this, alive] {
    // While start-up is still resolving, authenticated_ is false, so a session that ends then is
    // left to validateAtStart, which does its own clean-up without an event.
    if (!alive.lock() || !authenticated_) return;
    forgetCachedUser();
    becomeAnonymous("SIGNED_OUT");
  });
  session_.onMemoryOnly([this, alive] {
    if (alive.lock()) notifyMemoryOnly();
  });
  session_.onRefreshed([this, alive](const nlohmann::json& cloudUser) {
    // A refresh alone does not confirm a cached user: validated_ is still false then, and
    // revalidate makes the switch so that the settled hook runs too.
    if (!alive.lock() || !authenticated_ || !validated_) return;
    AppUser user = AppUser::fromCloudUser(cloudUser, scheduler_.nowMs());
    // A late refresh answer for another account must not replace the current user.
    if (!user_ || user.id != user_->id) return;
    // A refresh answer without an avatar keeps the one already known.
    if (!user.avatarUrl) user.avatarUrl = user_->avatarUrl;
    user_ = user;
    cacheUser(user);
    announce("TOKEN_REFRESHED", user.toJson(), true);
  });
}

// Expires the weak copies, so callbacks that test them return before they touch a member.
AuthService::~AuthService() { alive_.reset(); }

// ---- the current user ----------------------------------------------------------------------------------------

AppUser AuthService::anonymousUser() {
  // When the id cannot be read, the writer still becomes "Guest", but with an empty id, so
  // start-up and sign-out can complete.
  auto id = anonymousId_();
  if (!id) log::error(kPrefix, "Could not read the anonymous user id:", id.error());
  return AppUser::anonymous(id ? id.value() : std::string(), scheduler_.nowMs());
}

// Gives a user only when the store opens, the entry exists and it parses. An entry with an
// anonymous id is also treated as absent, since it would otherwise be restored as a signed-in
// account.
std::optional<AppUser> AuthService::cachedUser() {
  auto values = values_();
  if (!values) return std::nullopt;
  auto text = values.value()->get(store::KeyValueStore::kCachedUserKey);
  if (!text || !text.value()) return std::nullopt;
  auto user = AppUser::fromText(*text.value());
  if (!user || values.value()->isAnonymousUserId(user->id)) return std::nullopt;
  return user;
}

// A failed write is only logged: the account stays current in this run, and just the offline
// fallback at a later start is affected.
void AuthService::cacheUser(const AppUser& user) {
  auto values = values_();
  if (!values) return log::error(kPrefix, "Could not cache the user:", values.error());
  Status saved = values.value()->set(store::KeyValueStore::kCachedUserKey, user.toJson().dump());
  if (!saved) log::error(kPrefix, "Could not cache the user:", saved.error());
}

void AuthService::forgetCachedUser() {
  auto values = values_();
  if (!values) return;
  Status removed = values.value()->remove(store::KeyValueStore::kCachedUserKey);
  if (!removed) log::error(kPrefix, "Could not remove the cached user:", removed.error());
}

// Pass null as the event during start-up, where the waiting answers carry the state instead. The
// cached copy is not touched here, so callers that end an account call forgetCachedUser first; a
// start without a configured backend leaves the copy in place.
void AuthService::becomeAnonymous(const char* event) {
  user_ = anonymousUser();
  authenticated_ = fromCache_ = validated_ = recovery_ = false;
  if (event) announce(event, user_->toJson(), false);
}

void AuthService::becomeAccount(const AppUser& user, const char* event, bool validated) {
  // The old state has to be read before the assignments below overwrite it, because both hooks
  // depend on what changed.
  const bool wasAnonymous = !authenticated_;
  const std::string previousId = user_ ? user_->id : std::string();
  // True when the session was not confirmed before or the account differs. A cached user confirmed
  // later gives true; a profile change of the same confirmed user gives false, so the settled hook
  // does not run again for it.
  const bool newlyConfirmed = validated && (!validated_ || previousId != user.id);
  user_ = user;
  authenticated_ = true;
  fromCache_ = false;
  validated_ = validated_ || validated;
  cacheUser(user);
  // A start with a valid session also comes through here, since authenticated_ is still false
  // then, so the hook can run repeatedly for the same pair of ids and not just at a first sign-in.
  // It runs before the event and before sessionSettled_, so the handover is requested before
  // syncing starts.
  if (wasAnonymous && accountArrived_) {
    auto anonymous = anonymousId_();
    if (anonymous) accountArrived_(anonymous.value(), user.id);
  }
  if (event) announce(event, user.toJson(), true);
  // The start-up flag is read from startUp_, so validateAtStart must call this method before
  // finishStartUp sets it to Done.
  if (newlyConfirmed && sessionSettled_) sessionSettled_(user, startUp_ == StartUp::Running, true);
}

void AuthService::announce(const std::string& event, const Json& user, bool authenticated) {
  log::info(kPrefix, "Auth state changed: " + event);
  events_.emit("auth.changed", {{"event", event}, {"user", user}, {"isAuthenticated", authenticated}});
}

// False means the answer carried no usable tokens and session_ was left as it was. signUp relies
// on this to tell an open session from an account that still waits for confirmation.
bool AuthService::keepSession(const nlohmann::json& answerBody) {
  auto tokens = SessionTokens::fromAnswer(answerBody, scheduler_.nowMs());
  if (!tokens) return false;
  session_.adopt(*tokens);
  return true;
}

void AuthService::notifyMemoryOnly() {
  // Both start-up and the session's own signal can lead here; the flag keeps it to one notice for
  // the life of the service.
  if (noticeSent_) return;
  noticeSent_ = true;
  log::warn(kPrefix, "No Secret Service: the session is kept in memory only; sign in again next time");
  events_.emit("notice", {{"key", "auth.sessionNotKept"}, {"level", "warning"}});
}

Json AuthService::currentState() {
  // Before start-up has resolved there is no user yet, so a caller gets the guest rather than an
  // empty value.
  if (!user_) user_ = anonymousUser();
  return Json{{"user", user_->toJson()},
              {"isAuthenticated", authenticated_},
              {"fromCache", fromCache_},
              {"configured", api_.configured()}};
}

// ---- start-up -------------------------------------------------------------------------------------------------

void AuthService::initialize(Answer done) {
  // Calls made while start-up is running join the waiting list and share its one result; only the
  // first call starts the work. The answer is queued before resolveStartUp because that can finish
  // at once, as it does without a configured backend.
  if (startUp_ == StartUp::Done) return done(currentState());
  startUpWaiting_.push_back(std::move(done));
  if (startUp_ == StartUp::Running) return;
  startUp_ = StartUp::Running;
  resolveStartUp();
}

void AuthService::resolveStartUp() {
  if (!api_.configured()) {
    becomeAnonymous(nullptr);
    return finishStartUp();
  }
  std::weak_ptr<bool> alive = alive_;
  session_.load([this, alive] {
    if (!alive.lock()) return;
    const auto& tokens = session_.current();
    if (!tokens) {
      // A cached user without tokens could never be confirmed, so it is removed rather than shown
      // as signed in.
      if (cachedUser()) {
        log::info(kPrefix, "Session expired, clearing stale cache");
        forgetCachedUser();
      }
      becomeAnonymous(nullptr);
      return finishStartUp();
    }
    if (!session_.persistent()) notifyMemoryOnly();
    validateAtStart(tokens->accessToken, true);
  });
}

// mayRefresh is true on the first try and false on the one after a refresh. A second 401 or 403
// therefore ends the session instead of refreshing in a loop.
void AuthService::validateAtStart(const std::string& token, bool mayRefresh) {
  std::weak_ptr<bool> alive = alive_;
  api_.currentUser(token, config::AUTH_TIMEOUT_MS, [this, alive, mayRefresh](CloudAnswer answer) {
    if (!alive.lock()) return;
    if (answer.ok()) {
      AppUser user = AppUser::fromCloudUser(answer.body, scheduler_.nowMs());
      log::info(kPrefix, "Validated session for: " + user.email);
      // The server has just answered, so earlier failed attempts no longer count.
      health_.resetReconnectAttempts();
      // No event is sent; finishStartUp delivers the user to those waiting.
      becomeAccount(user, nullptr, true);
      return finishStartUp();
    }
    // Silence says nothing about the session, so the tokens are kept and the cached user stands
    // in.
    if (!answer.answered) return fallBackToCache(answer);
    if (mayRefresh && (answer.status == 401 || answer.status == 403)) {
      // An expired access token: one refresh, then ask again.
      return session_.refresh([this, alive, answer](TokenOutcome outcome) {
        if (!alive.lock()) return;
        if (outcome.ok) return validateAtStart(outcome.accessToken, false);
        // Either the refresh was refused or the tokens are gone meanwhile. Any other failure means
        // that the server could not be reached, and the cached user may still be used.
        if (outcome.ended || !session_.current()) {
          log::info(kPrefix, "Session expired, clearing stale cache");
          forgetCachedUser();
          becomeAnonymous(nullptr);
          return finishStartUp();
        }
        // fallBackToCache reads just timedOut and error, so these two are carried over from the
        // refresh outcome.
        CloudAnswer unreachable;
        unreachable.timedOut = outcome.timedOut;
        unreachable.error = outcome.error;
        fallBackToCache(unreachable);
      });
    }
    // The server no longer knows this session.
    log::info(kPrefix, "Session expired, clearing stale cache");
    session_.clear();
    forgetCachedUser();
    becomeAnonymous(nullptr);
    finishStartUp();
  });
}

void AuthService::fallBackToCache(const CloudAnswer& answer) {
  log::error(kPrefix, "Supabase connection failed during initialization, using fallback:", answer.error);
  if (answer.timedOut) health_.reportTimeout("auth-initialization");
  if (auto cached = cachedUser()) {
    log::info(kPrefix, "Using cached user for offline mode: " + cached->email);
    // The fields are set directly instead of through becomeAccount, which would write the same
    // user back to the cache, call the arrival hook and, as used elsewhere, count the session as
    // confirmed.
    user_ = *cached;
    authenticated_ = true;
    fromCache_ = true;
    validated_ = false;
    // Arguments are atStartUp true and confirmed false: the listener learns of the account but not
    // that the server accepted it.
    if (sessionSettled_) sessionSettled_(*cached, true, false);
  } else {
    log::info(kPrefix, "No cached user, using anonymous mode");
    becomeAnonymous(nullptr);
  }
  finishStartUp();
}

void AuthService::finishStartUp() {
  // Set before the answers go out, so an answer that calls initialize again gets the state at once
  // instead of joining a list nobody will empty.
  startUp_ = StartUp::Done;
  // The list is moved to a local first, so the loop does not walk a member that an answer could
  // change.
  auto waiting = std::move(startUpWaiting_);
  startUpWaiting_.clear();
  for (auto& answer : waiting) answer(currentState());
}

// Runs when the connection returns while the user is still the cached one. A success confirms the
// account, a 401 or 403 signs it out, and any other result leaves it as it is for the next
// "online".
void AuthService::revalidate() {
  std::weak_ptr<bool> alive = alive_;
  session_.accessToken([this, alive](TokenOutcome outcome) {
    // fromCache_ is tested again after each wait, because a sign-in or sign-out may have settled
    // the user meanwhile and this older answer must not undo it.
    if (!alive.lock() || !fromCache_) return;
    if (!outcome.ok) return;  // a refusal ends the session through onEnded; no answer: try at the next "online"
    api_.currentUser(outcome.accessToken, config::REQUEST_TIMEOUT_MS, [this, alive](CloudAnswer answer) {
      if (!alive.lock() || !fromCache_) return;
      if (answer.ok()) {
        log::info(kPrefix, "Validated session for: " + answer.body.value("email", std::string()));
        fromCache_ = false;
        // The account was already current, so the event is an update and not a sign-in. The
        // arrival hook stays silent, but the settled hook runs, with confirmed true.
        becomeAccount(AppUser::fromCloudUser(answer.body, scheduler_.nowMs()), "USER_UPDATED", true);
      } else if (answer.answered && (answer.status == 401 || answer.status == 403)) {
        log::info(kPrefix, "Session expired, clearing stale cache");
        session_.clear();
        forgetCachedUser();
        becomeAnonymous("SIGNED_OUT");
      }
    });
  });
}

// ---- sign-in, sign-up, sign-out -------------------------------------------------------------------------------

void AuthService::signIn(const std::string& email, const std::string& password, Answer done) {
  if (!api_.configured()) return done(failed(kNotConfigured));
  std::weak_ptr<bool> alive = alive_;
  api_.signInWithPassword(email, password, config::REQUEST_TIMEOUT_MS,
                          [this, alive, done = std::move(done)](CloudAnswer answer) {
                            if (!alive.lock()) return;
                            // The order matters: keepSession adopts the tokens before
                            // becomeAccount runs its hooks, which may ask for an access token
                            // straight away.
                            if (answer.ok() && keepSession(answer.body) && answer.body.contains("user")) {
                              AppUser user = AppUser::fromCloudUser(answer.body["user"], scheduler_.nowMs());
                              becomeAccount(user, "SIGNED_IN", true);
                              return done(succeeded({{"user", user.toJson()}, {"isNewUser", false}}));
                            }
                            // An answered refusal proves the connection works, so the health check
                            // is only started when nothing came back.
                            if (!answer.answered) {
                              if (answer.timedOut) health_.reportTimeout("sign-in");
                              health_.check();
                            }
                            // The server's text is passed on only when it really answered; a
                            // transport error stays behind the general message.
                            done(failed(answer.answered && !answer.error.empty() ? answer.error : "Login failed"));
                          });
}

void AuthService::signUp(const std::string& email, const std::string& password, const std::string& name,
                         const std::string& origin, Answer done) {
  if (!api_.configured()) return done(failed(kNotConfigured));
  nlohmann::json metadata = nlohmann::json::object();
  // An empty name is left out, so that fromCloudUser falls back to the part of the email before
  // "@".
  if (!name.empty()) metadata["name"] = name;
  std::weak_ptr<bool> alive = alive_;
  // An origin that is not bare gives an empty callback address; the sign-up itself still goes
  // ahead.
  api_.signUp(email, password, metadata, callbackAddress(origin), config::REQUEST_TIMEOUT_MS,
              [this, alive, email, done = std::move(done)](CloudAnswer answer) {
                if (!alive.lock()) return;
                // There are three outcomes: tokens with a "user" object sign the writer in, a
                // plain user with "id" at the top level waits for confirmation, and everything
                // else is a failure.
                if (answer.ok() && keepSession(answer.body) && answer.body.contains("user")) {
                  AppUser user = AppUser::fromCloudUser(answer.body["user"], scheduler_.nowMs());
                  becomeAccount(user, "SIGNED_IN", true);
                  return done(succeeded(
                      {{"user", user.toJson()}, {"isNewUser", true}, {"confirmationPending", false}, {"email", email}}));
                }
                if (answer.ok() && answer.body.is_object() && answer.body.contains("id")) {
                  // The account exists but waits for its email to be confirmed: not signed in yet.
                  log::info(kPrefix, "Sign-up waits for email confirmation");
                  return done(succeeded(
                      {{"user", nullptr}, {"isNewUser", true}, {"confirmationPending", true}, {"email", email}}));
                }
                if (!answer.answered) {
                  if (answer.timedOut) health_.reportTimeout("sign-up");
                  health_.check();
                }
                done(failed(answer.answered && !answer.error.empty() ? answer.error : "Registration failed"));
              });
}

Json AuthService::signOut() {
  // A copy, because clear drops the tokens while the cloud call below still needs the access
  // token.
  std::optional<SessionTokens> tokens = session_.current();
  // The local side is finished before the server is told, so signing out works offline too; a
  // failed cloud call is only logged.
  session_.clear();
  forgetCachedUser();
  becomeAnonymous("SIGNED_OUT");
  log::info(kPrefix, "User logged out");
  if (tokens && api_.configured()) {
    api_.signOut(tokens->accessToken, "local", config::REQUEST_TIMEOUT_MS, [](CloudAnswer answer) {
      if (!answer.ok()) log::error(kPrefix, "Error signing out from Supabase:", answer.error);
    });
  }
  return succeeded({{"user", user_->toJson()}});
}

// ---- profile --------------------------------------------------------------------------------------------------

void AuthService::withToken(Answer done, const char* label, std::function<void(const std::string&)> body) {
  // Runs body with a usable token or answers done with an error, never both. Once body has been
  // called, it is responsible for calling done.
  if (!authenticated_ || !api_.configured()) return done(failed("notAuthenticated"));
  std::weak_ptr<bool> alive = alive_;
  session_.accessToken([this, alive, label, done = std::move(done), body = std::move(body)](TokenOutcome outcome) {
    if (!alive.lock()) return;
    if (outcome.ok) return body(outcome.accessToken);
    // An ended session means signing in again; other failures are taken as connection trouble,
    // where trying later can help.
    if (outcome.ended) return done(failed("notAuthenticated"));
    if (outcome.timedOut) health_.reportTimeout(label);
    health_.check();
    done(failed("updateFailed"));
  });
}

// Turns a failed cloud answer into the error for the caller. No answer gives "updateFailed" and
// starts a health check, three known codes become keys, and the rest pass on the server's text
// when there is one.
Json AuthService::profileFailure(const CloudAnswer& answer, const char* label, const char* logLine) {
  if (!answer.answered) {
    log::error("[ProfileService]", logLine, answer.error);
    if (answer.timedOut) health_.reportTimeout(label);
    health_.check();
    return failed("updateFailed");
  }
  if (answer.errorCode == "email_exists") return failed("emailInUse");
  if (answer.errorCode == "weak_password") return failed("weakPassword");
  if (answer.errorCode == "session_not_found") return failed("notAuthenticated");
  return failed(answer.error.empty() ? "updateFailed" : answer.error);
}

void AuthService::updateProfile(const std::optional<std::string>& name, const std::optional<std::string>& avatarUrl,
                                Answer done) {
  // Only the fields that were given are sent, so an absent one is not named in the request. An
  // empty string counts as given.
  nlohmann::json data = nlohmann::json::object();
  if (name) data["name"] = *name;
  if (avatarUrl) data["avatar_url"] = *avatarUrl;
  std::weak_ptr<bool> alive = alive_;
  // done is copied, not moved: withToken needs it for token failures and the inner callback for
  // everything after that.
  withToken(done, "update-profile", [this, alive, data, name, done](const std::string& token) {
    api_.updateUser(token, {{"data", data}}, config::REQUEST_TIMEOUT_MS,
                    [this, alive, data, name, token, done](CloudAnswer answer) {
                      if (!alive.lock()) return;
                      if (!answer.ok()) {
                        return done(profileFailure(answer, "update-profile", "Error updating profile:"));
                      }
                      nlohmann::json row = data;
                      row["updated_at"] = isoTime(scheduler_.nowMs());
                      // The profile row is a second copy of the same data. The caller's answer
                      // does not wait for it, and a failure is only logged, since the account
                      // itself has already been updated.
                      api_.updateProfileRow(token, answer.body.value("id", std::string()), row,
                                            config::REQUEST_TIMEOUT_MS, [](CloudAnswer rowAnswer) {
                                              if (!rowAnswer.ok()) {
                                                log::error(kPrefix, "Error updating profile table:", rowAnswer.error);
                                              }
                                            });
                      AppUser user = AppUser::fromCloudUser(answer.body, scheduler_.nowMs());
                      // An answer without an email must not blank the known one, which
                      // verifyPassword signs in with.
                      if (user.email.empty() && user_) user.email = user_->email;
                      if (!user.avatarUrl && user_) user.avatarUrl = user_->avatarUrl;
                      becomeAccount(user, "USER_UPDATED", true);
                      done(succeeded({{"user", user.toJson()}}));
                    });
  });
}

// user_ must be set, which both callers ensure by testing authenticated_ first. The tokens of the
// check never reach session_, so the writer's own session goes on, and the "local" scope ends just
// the one opened here.
void AuthService::verifyPassword(const std::string& password, std::function<void(CloudAnswer)> done) {
  // The check is a sign-in with the current credentials; the session it opens is ended at once.
  api_.signInWithPassword(user_->email, password, config::REQUEST_TIMEOUT_MS,
                          [this, done = std::move(done)](CloudAnswer answer) {
                            if (answer.ok()) {
                              if (auto check = SessionTokens::fromAnswer(answer.body, scheduler_.nowMs())) {
                                api_.signOut(check->accessToken, "local", config::REQUEST_TIMEOUT_MS,
                                             [](CloudAnswer) {});
                              }
                            }
                            done(std::move(answer));
                          });
}

void AuthService::changePassword(const std::string& currentPassword, const std::string& newPassword,
                                 const std::string& confirmPassword, Answer done) {
  if (!authenticated_ || !api_.configured()) return done(failed("notAuthenticated"));
  // The length and match tests come before any cloud call, so a typing mistake costs no request.
  // Length is tested first: a new password that is both short and mismatched answers
  // "weakPassword".
  if (characterCount(newPassword) < static_cast<std::size_t>(config::MIN_PASSWORD_LENGTH)) {
    return done(failed("weakPassword"));
  }
  if (newPassword != confirmPassword) return done(failed("passwordMismatch"));
  std::weak_ptr<bool> alive = alive_;
  verifyPassword(currentPassword, [this, alive, newPassword, done](CloudAnswer check) {
    if (!alive.lock()) return;
    if (!check.ok()) {
      // Only this code means a wrong current password; a timeout or another refusal must not be
      // reported as one.
      if (check.answered && check.errorCode == "invalid_credentials") return done(failed("invalidPassword"));
      return done(profileFailure(check, "change-password", "Error changing password:"));
    }
    // The token is fetched after the check, not before, because the check takes time and the token
    // could expire meanwhile.
    withToken(done, "change-password", [this, alive, newPassword, done](const std::string& token) {
      api_.updateUser(token, {{"password", newPassword}}, config::REQUEST_TIMEOUT_MS,
                      [this, alive, done](CloudAnswer answer) {
                        if (!alive.lock()) return;
                        if (!answer.ok()) {
                          return done(profileFailure(answer, "change-password", "Error changing password:"));
                        }
                        log::info(kPrefix, "Password changed");
                        done(succeeded());
                      });
    });
  });
}

void AuthService::changeEmail(const std::string& email, const std::string& currentPassword, Answer done) {
  if (!authenticated_ || !api_.configured()) return done(failed("notAuthenticated"));
  if (!emailShaped(email)) return done(failed("invalidEmail"));
  std::weak_ptr<bool> alive = alive_;
  // The password is checked against the current email, because user_ has not changed yet.
  verifyPassword(currentPassword, [this, alive, email, done](CloudAnswer check) {
    if (!alive.lock()) return;
    if (!check.ok()) {
      if (check.answered && check.errorCode == "invalid_credentials") return done(failed("invalidPassword"));
      return done(profileFailure(check, "change-email", "Error changing email:"));
    }
    withToken(done, "change-email", [this, alive, email, done](const std::string& token) {
      api_.updateUser(token, {{"email", email}}, config::REQUEST_TIMEOUT_MS,
                      [this, alive, email, done](CloudAnswer answer) {
                        if (!alive.lock()) return;
                        if (!answer.ok()) return done(profileFailure(answer, "change-email", "Error changing email:"));
                        AppUser user = AppUser::fromCloudUser(answer.body, scheduler_.nowMs());
                        user.email = email;
                        if (!user.avatarUrl && user_) user.avatarUrl = user_->avatarUrl;
                        becomeAccount(user, "USER_UPDATED", true);
                        done(succeeded({{"user", user.toJson()}}));
                      });
    });
  });
}

// ---- links: password reset and the callback page --------------------------------------------------------------

void AuthService::requestPasswordReset(const std::string& email, const std::string& origin, Answer done) {
  if (!api_.configured()) return done(failed(kNotConfigured));
  if (!emailShaped(email)) return done(failed("invalidEmail"));
  std::weak_ptr<bool> alive = alive_;
  // The query is added to the return address, so the link leads to "/auth/callback?type=recovery"
  // and the callback page can tell a reset from a sign-up confirmation.
  api_.recover(email, callbackAddress(origin, "?type=recovery"), config::REQUEST_TIMEOUT_MS,
               [this, alive, done = std::move(done)](CloudAnswer answer) {
                 if (!alive.lock()) return;
                 if (answer.ok()) return done(succeeded());
                 if (!answer.answered) health_.check();
                 done(failed(answer.answered && !answer.error.empty() ? answer.error : "updateFailed"));
               });
}

// Tries the cases in order: a token pair in the link, an error in the link, an account already
// signed in, and last a general failure. A complete token pair wins even when the link also
// carries an error.
void AuthService::completeCallback(const std::string& query, const std::string& fragment, Answer done) {
  if (!api_.configured()) return done(failed("Supabase is not configured."));
  const CallbackLink link = CallbackLink::parse(query, fragment);
  if (!link.accessToken.empty() && !link.refreshToken.empty()) {
    std::weak_ptr<bool> alive = alive_;
    // The server has to name the token's owner before anything is adopted, so a bad link leaves
    // the current user and session as they were.
    api_.currentUser(link.accessToken, config::REQUEST_TIMEOUT_MS,
                     [this, alive, link, done = std::move(done)](CloudAnswer answer) {
                       if (!alive.lock()) return;
                       if (!answer.ok()) {
                         log::error("[AuthCallback]", "Error:", answer.error);
                         if (!answer.answered) health_.check();
                         return done(failed(answer.error.empty() ? "Failed to confirm" : answer.error));
                       }
                       AppUser user = AppUser::fromCloudUser(answer.body, scheduler_.nowMs());
                       SessionTokens tokens{link.accessToken, link.refreshToken, link.expiresAtMs, user.id};
                       // Zero means the link gave no expiry. One hour is assumed: 3600 * 1000 is
                       // 3,600,000 ms from now.
                       if (tokens.expiresAtMs == 0) tokens.expiresAtMs = scheduler_.nowMs() + 3600 * 1000;
                       session_.adopt(tokens);
                       const bool recovery = link.recovery();
                       becomeAccount(user, recovery ? "PASSWORD_RECOVERY" : "SIGNED_IN", true);
                       // Assigned in both cases, so an ordinary confirmation link also withdraws a
                       // reset permission left from an earlier link.
                       recovery_ = recovery;
                       done(succeeded({{"event", recovery ? "PASSWORD_RECOVERY" : "SIGNED_IN"}, {"user", user.toJson()}}));
                     });
    return;
  }
  if (!link.error.empty() || !link.errorDescription.empty()) {
    return done(failed(link.errorDescription.empty() ? link.error : link.errorDescription));
  }
  if (authenticated_ && !link.recovery()) {
    // Confirmed earlier and already signed in here: nothing left to do.
    return done(succeeded({{"event", "SIGNED_IN"}, {"user", user_->toJson()}}));
  }
  // A reset needs the link's own session: without it, no password may be set without the current one.
  done(failed("Confirmation timed out. The link may be invalid or expired."));
}

void AuthService::updatePassword(const std::string& password, Answer done) {
  // This path asks for no current password, so it is open only after a recovery link has set
  // recovery_. Signing out clears the flag as well.
  if (!recovery_ || !authenticated_) return done(failed("notAuthenticated"));
  if (characterCount(password) < static_cast<std::size_t>(config::MIN_PASSWORD_LENGTH)) {
    return done(failed("weakPassword"));
  }
  std::weak_ptr<bool> alive = alive_;
  withToken(done, "update-password", [this, alive, password, done](const std::string& token) {
    api_.updateUser(token, {{"password", password}}, config::REQUEST_TIMEOUT_MS, [this, alive, done](CloudAnswer answer) {
      if (!alive.lock()) return;
      if (!answer.ok()) return done(profileFailure(answer, "update-password", "Error changing password:"));
      // Cleared only on success: a failed try can be repeated with the same link's session, while
      // a completed reset needs a new link for the next one.
      recovery_ = false;
      log::info(kPrefix, "Password reset completed");
      done(succeeded());
    });
  });
}

}  // namespace varlune::account
