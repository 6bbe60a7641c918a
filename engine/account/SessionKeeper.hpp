// The account's session: access token, refresh token and expiry. It lives in memory and in the secret store, never
// anywhere else. Refresh tokens rotate (each one works once), so refreshing is serialised: one refresh at a time,
// later askers wait for its outcome, and the new tokens are stored before anyone uses them. A refresh the service
// refuses ends the session; one that gets no answer keeps it (offline is not signed out). A refusal because the
// token was already used first reads the stored session again: another process of this profile may have refreshed
// it, and its new tokens carry on. The secret store is only ever called off the loop (SecretStoreWorker).
#pragma once

#include "engine/account/CloudAuthApi.hpp"
#include "engine/account/SecretStore.hpp"
#include "engine/account/SecretStoreWorker.hpp"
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

  // openStore runs on the secret store's own thread on first need, so neither the engine's start nor a hung
  // Secret Service ever holds up the loop.
  SessionKeeper(Scheduler& scheduler, CloudAuthApi& api, std::function<std::unique_ptr<SecretStore>()> openStore);
  ~SessionKeeper();

  // Reads the stored session once (off the loop); done runs on the loop when it is known, or when the store did not
  // answer in time (then there is none).
  void load(std::function<void()> done);
  // The session in memory: after load, the stored one, or what was adopted since.
  const std::optional<SessionTokens>& current() const { return tokens_; }
  // Keeps new tokens: in memory at once, then in the secret store. kept (optional) hears whether the store holds
  // them; when it does not, the memory-only listener hears it too.
  void adopt(SessionTokens tokens, std::function<void(bool kept)> kept = {});
  void clear();
  // What the store keeps outlives the process (known once it has been opened).
  bool persistent() const { return persistent_; }

  // A usable access token, refreshed first when it expires within the margin.
  void accessToken(TokenDone done);
  void refresh(TokenDone done);
  // Called when a refresh succeeded (the tokens rotated) or the service ended the session.
  void onRefreshed(std::function<void(const nlohmann::json& user)> listener) { refreshed_ = std::move(listener); }
  void onEnded(std::function<void()> listener) { ended_ = std::move(listener); }
  // Called when a session could only be kept in memory (no Secret Service, or one that failed or did not answer).
  void onMemoryOnly(std::function<void()> listener) { memoryOnly_ = std::move(listener); }

 private:
  void openStore();
  void finishLoad();
  void startRefresh(bool mayReread);
  void answerRefresh(const TokenOutcome& outcome);
  void endSession(const std::string& error);
  void scheduleRefresh();

  Scheduler& scheduler_;
  CloudAuthApi& api_;
  SecretStoreWorker worker_;
  bool opening_ = false;
  bool persistent_ = false;
  enum class Loading { NotStarted, Running, Done } loading_ = Loading::NotStarted;
  std::vector<std::function<void()>> loadWaiters_;
  std::uint64_t generation_ = 0;  // moves on at each adopt and clear: a stored session read before is stale
  std::optional<SessionTokens> tokens_;
  bool refreshing_ = false;
  std::vector<TokenDone> waiting_;
  Scheduler::TimerId timer_ = 0;
  std::function<void(const nlohmann::json&)> refreshed_;
  std::function<void()> ended_;
  std::function<void()> memoryOnly_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The secret's name in the store.
inline const std::string kSessionSecretName{store::KeyValueStore::kSessionKey};

}  // namespace varlune::account
