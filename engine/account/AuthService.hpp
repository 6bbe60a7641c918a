// Who the writer is: the anonymous local writer or a signed-in account, and everything that changes it: start-up
// restore (with an offline fallback to the cached user), sign-up, sign-in, sign-out, profile changes and the
// confirmation and password-reset links. Runs on the engine loop; every cloud call goes through the shared
// CloudAuthApi with its own time limit and answers later, so no call here ever waits on the network.
//
// Invariants:
// 1. Tokens live only in the SessionKeeper (memory and the secret store); the key-value store holds the cached
//    user ("varlune_auth_user"), never a token, and passwords are never kept, logged or put in an error text.
// 2. A user restored from the cache is authenticated but not validated: `sessionValidated()` stays false (and the
//    sync engine pushes nothing) until the server has confirmed the session.
// 3. Every change of the current user is pushed as "auth.changed" {event, user, isAuthenticated}.
#pragma once

#include "engine/account/AppUser.hpp"
#include "engine/account/CloudAuthApi.hpp"
#include "engine/account/ConnectionHealth.hpp"
#include "engine/account/SessionKeeper.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/KeyValueStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varlune::account {

inline constexpr const char* kNotConfigured = "Supabase not configured";

class AuthService {
 public:
  using Answer = std::function<void(Json)>;
  // The key-value store, opened on demand (it lives in the local database).
  using ValuesAccess = std::function<Result<store::KeyValueStore*>()>;
  // The anonymous writer's id, made once and kept.
  using AnonymousId = std::function<Result<std::string>()>;
  // Called when an account becomes current after the anonymous writer (hands the local projects over).
  using AccountArrived = std::function<void(const std::string& anonymousId, const std::string& accountId)>;

  AuthService(Scheduler& scheduler, EventSink& events, CloudAuthApi& api, ConnectionHealth& health,
              SessionKeeper& session, ValuesAccess values, AnonymousId anonymousId);
  ~AuthService();

  void setAccountArrived(AccountArrived hook) { accountArrived_ = std::move(hook); }
  // Called when the server has confirmed an account's session (confirmed true: at start-up, by a sign-in or a link,
  // or later for an account taken from the cache), and when the start-up ends with a cached account it could not
  // confirm (confirmed false). atStartUp tells the start-up's resolution from later ones. The sync engine's full
  // sync starts here.
  using SessionSettled = std::function<void(const AppUser& user, bool atStartUp, bool confirmed)>;
  void setSessionSettled(SessionSettled hook) { sessionSettled_ = std::move(hook); }

  // UserState JSON: {user, isAuthenticated, fromCache, configured}. The first call resolves the start-up user
  // (within AUTH_TIMEOUT_MS); later calls answer the current state.
  void initialize(Answer done);
  Json currentState();

  void signIn(const std::string& email, const std::string& password, Answer done);
  void signUp(const std::string& email, const std::string& password, const std::string& name,
              const std::string& origin, Answer done);
  Json signOut();
  void updateProfile(const std::optional<std::string>& name, const std::optional<std::string>& avatarUrl,
                     Answer done);
  void changePassword(const std::string& currentPassword, const std::string& newPassword,
                      const std::string& confirmPassword, Answer done);
  void changeEmail(const std::string& email, const std::string& currentPassword, Answer done);
  void requestPasswordReset(const std::string& email, const std::string& origin, Answer done);
  void completeCallback(const std::string& query, const std::string& fragment, Answer done);
  void updatePassword(const std::string& password, Answer done);

  bool configured() const { return api_.configured(); }
  bool isAuthenticated() const { return authenticated_; }
  // The server has confirmed the session in this run (the sync engine pushes only then).
  bool sessionValidated() const { return validated_; }
  const std::optional<AppUser>& currentUser() const { return user_; }
  // A usable access token for other cloud calls (the sync engine, the AI client).
  void accessToken(SessionKeeper::TokenDone done) { session_.accessToken(std::move(done)); }

 private:
  AppUser anonymousUser();
  std::optional<AppUser> cachedUser();
  void cacheUser(const AppUser& user);
  void forgetCachedUser();
  void becomeAnonymous(const char* event);
  void becomeAccount(const AppUser& user, const char* event, bool validated);
  bool keepSession(const nlohmann::json& answerBody);
  void resolveStartUp();
  void validateAtStart(const std::string& token, bool mayRefresh);
  void fallBackToCache(const CloudAnswer& answer);
  void finishStartUp();
  void revalidate();
  void verifyPassword(const std::string& password, std::function<void(CloudAnswer)> done);
  void withToken(Answer done, const char* label, std::function<void(const std::string& token)> body);
  Json profileFailure(const CloudAnswer& answer, const char* label, const char* logLine);
  void notifyMemoryOnly();
  void announce(const std::string& event, const Json& user, bool authenticated);

  Scheduler& scheduler_;
  EventSink& events_;
  CloudAuthApi& api_;
  ConnectionHealth& health_;
  SessionKeeper& session_;
  ValuesAccess values_;
  AnonymousId anonymousId_;
  AccountArrived accountArrived_;
  SessionSettled sessionSettled_;

  std::optional<AppUser> user_;
  bool authenticated_ = false;
  bool fromCache_ = false;
  bool validated_ = false;
  bool recovery_ = false;
  bool noticeSent_ = false;
  enum class StartUp { NotStarted, Running, Done } startUp_ = StartUp::NotStarted;
  std::vector<Answer> startUpWaiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varlune::account
