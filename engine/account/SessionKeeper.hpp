// The account's session: access token, refresh token and expiry. It lives in memory and in the secret store, never
// anywhere else. Refresh tokens rotate (each one works once), so refreshing is serialised: one refresh at a time,
// later askers wait for its outcome, and the new tokens are stored before anyone uses them. A refresh the service
// refuses ends the session; one that gets no answer keeps it (offline is not signed out).
#pragma once

#include "engine/account/CloudAuthApi.hpp"
#include "engine/account/SecretStore.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/KeyValueStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varlune::account {

struct SessionTokens {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresAtMs = 0;
  std::string userId;

  std::string toText() const;
  static std::optional<SessionTokens> fromText(const std::string& text);
  // From an auth answer ({access_token, refresh_token, expires_at | expires_in, user}); nothing when incomplete.
  static std::optional<SessionTokens> fromAnswer(const nlohmann::json& body, std::int64_t nowMs);
};

struct TokenOutcome {
  bool ok = false;
  std::string accessToken;
  bool ended = false;     // the service refused the session: it is cleared
  bool timedOut = false;
  std::string error;
};

class SessionKeeper {
 public:
  using TokenDone = std::function<void(TokenOutcome)>;

  // openStore runs on first need, so the engine starts without waiting for the Secret Service.
  SessionKeeper(Scheduler& scheduler, CloudAuthApi& api, std::function<std::unique_ptr<SecretStore>()> openStore);
  ~SessionKeeper();

  // The stored session, read once from the secret store.
  const std::optional<SessionTokens>& current();
  // Keeps new tokens: secret store first, then memory. False when they could only be kept in memory.
  bool adopt(SessionTokens tokens);
  void clear();
  bool persistent();

  // A usable access token, refreshed first when it expires within the margin.
  void accessToken(TokenDone done);
  void refresh(TokenDone done);
  // Called when a refresh succeeded (the tokens rotated) or the service ended the session.
  void onRefreshed(std::function<void(const nlohmann::json& user)> listener) { refreshed_ = std::move(listener); }
  void onEnded(std::function<void()> listener) { ended_ = std::move(listener); }

 private:
  SecretStore& store();
  void scheduleRefresh();

  Scheduler& scheduler_;
  CloudAuthApi& api_;
  std::function<std::unique_ptr<SecretStore>()> openStore_;
  std::unique_ptr<SecretStore> store_;
  bool loaded_ = false;
  std::optional<SessionTokens> tokens_;
  bool refreshing_ = false;
  std::vector<TokenDone> waiting_;
  Scheduler::TimerId timer_ = 0;
  std::function<void(const nlohmann::json&)> refreshed_;
  std::function<void()> ended_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The secret's name in the store.
inline const std::string kSessionSecretName{store::KeyValueStore::kSessionKey};

}  // namespace varlune::account
