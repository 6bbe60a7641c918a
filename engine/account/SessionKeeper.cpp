#include "engine/account/SessionKeeper.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";

// The service's verdicts that mean the refresh token will never work again.
bool refusedForGood(const CloudAnswer& answer) { return answer.answered && answer.status >= 400 && answer.status < 500; }

}  // namespace

std::string SessionTokens::toText() const {
  return nlohmann::json{{"access_token", accessToken},
                        {"refresh_token", refreshToken},
                        {"expires_at_ms", expiresAtMs},
                        {"user_id", userId}}
      .dump();
}

std::optional<SessionTokens> SessionTokens::fromText(const std::string& text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  for (const char* key : {"access_token", "refresh_token", "user_id"}) {
    if (!parsed.contains(key) || !parsed[key].is_string()) return std::nullopt;
  }
  if (!parsed.contains("expires_at_ms") || !parsed["expires_at_ms"].is_number_integer()) return std::nullopt;
  return SessionTokens{parsed["access_token"], parsed["refresh_token"], parsed["expires_at_ms"], parsed["user_id"]};
}

std::optional<SessionTokens> SessionTokens::fromAnswer(const nlohmann::json& body, std::int64_t nowMs) {
  if (!body.is_object()) return std::nullopt;
  if (!body.contains("access_token") || !body["access_token"].is_string()) return std::nullopt;
  if (!body.contains("refresh_token") || !body["refresh_token"].is_string()) return std::nullopt;
  SessionTokens tokens;
  tokens.accessToken = body["access_token"];
  tokens.refreshToken = body["refresh_token"];
  if (body.contains("expires_at") && body["expires_at"].is_number()) {
    tokens.expiresAtMs = body["expires_at"].get<std::int64_t>() * 1000;
  } else if (body.contains("expires_in") && body["expires_in"].is_number()) {
    tokens.expiresAtMs = nowMs + body["expires_in"].get<std::int64_t>() * 1000;
  } else {
    tokens.expiresAtMs = nowMs + 3600 * 1000;
  }
  if (body.contains("user") && body["user"].is_object() && body["user"].contains("id") &&
      body["user"]["id"].is_string()) {
    tokens.userId = body["user"]["id"];
  }
  if (tokens.accessToken.empty() || tokens.refreshToken.empty()) return std::nullopt;
  return tokens;
}

SessionKeeper::SessionKeeper(Scheduler& scheduler, CloudAuthApi& api,
                             std::function<std::unique_ptr<SecretStore>()> openStore)
    : scheduler_(scheduler), api_(api), openStore_(std::move(openStore)) {}

SessionKeeper::~SessionKeeper() {
  alive_.reset();
  if (timer_ != 0) scheduler_.cancel(timer_);
}

SecretStore& SessionKeeper::store() {
  if (!store_) store_ = openStore_ ? openStore_() : std::make_unique<MemorySecretStore>();
  return *store_;
}

bool SessionKeeper::persistent() { return store().persistent(); }

const std::optional<SessionTokens>& SessionKeeper::current() {
  if (!loaded_) {
    loaded_ = true;
    auto stored = store().load(kSessionSecretName);
    if (!stored) {
      log::error(kPrefix, "Could not read the stored session:", stored.error());
    } else if (stored.value()) {
      tokens_ = SessionTokens::fromText(*stored.value());
      if (!tokens_) log::warn(kPrefix, "The stored session is unreadable; ignoring it");
    }
    if (tokens_) scheduleRefresh();
  }
  return tokens_;
}

bool SessionKeeper::adopt(SessionTokens tokens) {
  loaded_ = true;
  bool kept = true;
  Status saved = store().save(kSessionSecretName, tokens.toText());
  if (!saved) {
    // The keyring went away or refused: keep the session for this run only rather than lose the sign-in.
    log::error(kPrefix, "Could not store the session in the Secret Service, keeping it in memory only:", saved.error());
    store_ = std::make_unique<MemorySecretStore>();
    (void)store_->save(kSessionSecretName, tokens.toText());
    kept = false;
  }
  tokens_ = std::move(tokens);
  scheduleRefresh();
  return kept && store().persistent();
}

void SessionKeeper::clear() {
  loaded_ = true;
  tokens_.reset();
  if (timer_ != 0) scheduler_.cancel(timer_);
  timer_ = 0;
  Status removed = store().remove(kSessionSecretName);
  if (!removed) log::error(kPrefix, "Could not remove the stored session:", removed.error());
}

void SessionKeeper::scheduleRefresh() {
  if (timer_ != 0) scheduler_.cancel(timer_);
  timer_ = 0;
  if (!tokens_) return;
  // Refresh a margin before expiry; a token that lives shorter than the margin at half its remaining life, so a
  // short-lived token never makes the timer spin.
  const std::int64_t remaining = tokens_->expiresAtMs - scheduler_.nowMs();
  const std::int64_t due = std::max<std::int64_t>(remaining - config::TOKEN_REFRESH_MARGIN_MS, remaining / 2);
  std::weak_ptr<bool> alive = alive_;
  timer_ = scheduler_.schedule(std::max<std::int64_t>(due, 1000), [this, alive] {
    if (!alive.lock()) return;
    timer_ = 0;
    refresh([](const TokenOutcome&) {});
  });
}

void SessionKeeper::accessToken(TokenDone done) {
  const auto& tokens = current();
  if (!tokens) return done(TokenOutcome{false, {}, false, false, "no session"});
  if (tokens->expiresAtMs - static_cast<std::int64_t>(config::TOKEN_REFRESH_MARGIN_MS) > scheduler_.nowMs()) {
    return done(TokenOutcome{true, tokens->accessToken, false, false, {}});
  }
  refresh(std::move(done));
}

void SessionKeeper::refresh(TokenDone done) {
  waiting_.push_back(std::move(done));
  if (refreshing_) return;  // the refresh under way answers everyone
  const auto& tokens = current();
  if (!tokens) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& waiter : waiting) waiter(TokenOutcome{false, {}, false, false, "no session"});
    return;
  }
  refreshing_ = true;
  std::weak_ptr<bool> alive = alive_;
  const std::string spent = tokens->refreshToken;
  api_.refresh(spent, config::REQUEST_TIMEOUT_MS, [this, alive, spent](CloudAnswer answer) {
    if (!alive.lock()) return;
    refreshing_ = false;
    TokenOutcome outcome;
    auto fresh = answer.ok() ? SessionTokens::fromAnswer(answer.body, scheduler_.nowMs()) : std::nullopt;
    if (!tokens_ || tokens_->refreshToken != spent) {
      // Signed out (or in again) while this refresh ran: its tokens belong to a session that is no longer ours, and
      // must not bring it back. The service ends it when the writer signs out, so nothing is left behind there.
      outcome = TokenOutcome{false, {}, true, false, "no session"};
    } else if (fresh) {
      if (fresh->userId.empty() && tokens_) fresh->userId = tokens_->userId;
      adopt(*fresh);  // stored before anyone uses it
      outcome = TokenOutcome{true, fresh->accessToken, false, false, {}};
      if (refreshed_ && answer.body.contains("user")) refreshed_(answer.body["user"]);
    } else if (refusedForGood(answer)) {
      log::warn(kPrefix, "The service ended the session: " + answer.error);
      clear();
      outcome = TokenOutcome{false, {}, true, false, answer.error};
      if (ended_) ended_();
    } else {
      outcome = TokenOutcome{false, {}, false, answer.timedOut, answer.error.empty() ? "Refresh failed" : answer.error};
    }
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& waiter : waiting) waiter(outcome);
  });
}

}  // namespace varlune::account
