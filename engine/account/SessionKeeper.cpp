#include "engine/account/SessionKeeper.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";

// The service's verdicts that mean the refresh token will never work again.
bool refusedForGood(const CloudAnswer& answer) { return answer.answered && answer.status >= 400 && answer.status < 500; }

// The refresh token was valid once and has been spent.
bool alreadyUsed(const CloudAnswer& answer) {
  return answer.errorCode == "refresh_token_already_used";
}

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
    // A keyring call gets the time any other request of the account gets.
    : scheduler_(scheduler), api_(api), worker_(scheduler, std::move(openStore), config::REQUEST_TIMEOUT_MS) {}

SessionKeeper::~SessionKeeper() {
  alive_.reset();
  if (timer_ != 0) scheduler_.cancel(timer_);
}

void SessionKeeper::openStore() {
  if (opening_) return;
  opening_ = true;
  std::weak_ptr<bool> alive = alive_;
  worker_.open([this, alive](Result<bool> persistent) {
    if (!alive.lock()) return;
    persistent_ = persistent && persistent.value();
    if (!persistent) log::error(kPrefix, "Could not open the secret store:", persistent.error());
  });
}

void SessionKeeper::load(std::function<void()> done) {
  if (loading_ == Loading::Done) return done();
  loadWaiters_.push_back(std::move(done));
  if (loading_ == Loading::Running) return;
  loading_ = Loading::Running;
  openStore();  // answered before the read: the worker keeps the order of the calls
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t generation = generation_;
  worker_.load(kSessionSecretName, [this, alive, generation](Result<std::optional<std::string>> stored) {
    if (!alive.lock() || loading_ == Loading::Done) return;  // a sign-in or sign-out since has said what is current
    if (!stored) {
      log::error(kPrefix, "Could not read the stored session:", stored.error());
    } else if (stored.value() && generation == generation_) {
      tokens_ = SessionTokens::fromText(*stored.value());
      if (!tokens_) log::warn(kPrefix, "The stored session is unreadable; ignoring it");
    }
    finishLoad();
  });
}

void SessionKeeper::finishLoad() {
  loading_ = Loading::Done;
  if (tokens_) scheduleRefresh();
  auto waiters = std::move(loadWaiters_);
  loadWaiters_.clear();
  for (auto& waiter : waiters) waiter();
}

void SessionKeeper::adopt(SessionTokens tokens, std::function<void(bool kept)> kept) {
  ++generation_;
  openStore();
  const std::string text = tokens.toText();
  tokens_ = std::move(tokens);
  if (loading_ != Loading::Done) finishLoad();  // newer than anything stored: no need to wait for the store
  scheduleRefresh();
  std::weak_ptr<bool> alive = alive_;
  worker_.save(kSessionSecretName, text, [this, alive, kept = std::move(kept)](Status saved) {
    if (!alive.lock()) return;
    if (!saved) {
      // The keyring went away, refused or hangs: the session stays for this run rather than lose the sign-in.
      log::error(kPrefix, "Could not store the session in the Secret Service, keeping it in memory only:",
                 saved.error());
    }
    const bool held = saved && persistent_;
    if (!held && memoryOnly_) memoryOnly_();
    if (kept) kept(held);
  });
}

void SessionKeeper::clear() {
  ++generation_;
  tokens_.reset();
  if (timer_ != 0) scheduler_.cancel(timer_);
  timer_ = 0;
  if (loading_ != Loading::Done) finishLoad();
  openStore();
  worker_.remove(kSessionSecretName, [](Status removed) {
    if (!removed) log::error(kPrefix, "Could not remove the stored session:", removed.error());
  });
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
  std::weak_ptr<bool> alive = alive_;
  load([this, alive, done = std::move(done)]() mutable {
    if (!alive.lock()) return;
    if (!tokens_) return done(TokenOutcome{false, {}, false, false, "no session"});
    if (tokens_->expiresAtMs - static_cast<std::int64_t>(config::TOKEN_REFRESH_MARGIN_MS) > scheduler_.nowMs()) {
      return done(TokenOutcome{true, tokens_->accessToken, false, false, {}});
    }
    refresh(std::move(done));
  });
}

void SessionKeeper::refresh(TokenDone done) {
  waiting_.push_back(std::move(done));
  if (refreshing_) return;  // the refresh under way answers everyone
  refreshing_ = true;
  std::weak_ptr<bool> alive = alive_;
  load([this, alive] {
    if (alive.lock()) startRefresh(true);
  });
}

void SessionKeeper::answerRefresh(const TokenOutcome& outcome) {
  refreshing_ = false;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& waiter : waiting) waiter(outcome);
}

void SessionKeeper::endSession(const std::string& error) {
  log::warn(kPrefix, "The service ended the session: " + error);
  clear();
  answerRefresh(TokenOutcome{false, {}, true, false, error});
  if (ended_) ended_();
}

void SessionKeeper::startRefresh(bool mayReread) {
  if (!tokens_) return answerRefresh(TokenOutcome{false, {}, false, false, "no session"});
  std::weak_ptr<bool> alive = alive_;
  const std::string spent = tokens_->refreshToken;
  api_.refresh(spent, config::REQUEST_TIMEOUT_MS, [this, alive, spent, mayReread](CloudAnswer answer) {
    if (!alive.lock()) return;
    auto fresh = answer.ok() ? SessionTokens::fromAnswer(answer.body, scheduler_.nowMs()) : std::nullopt;
    if (!tokens_ || tokens_->refreshToken != spent) {
      // Signed out (or in again) while this refresh ran: its tokens belong to a session that is no longer ours, and
      // must not bring it back. The service ends it when the writer signs out, so nothing is left behind there.
      return answerRefresh(TokenOutcome{false, {}, true, false, "no session"});
    }
    if (fresh) {
      if (fresh->userId.empty()) fresh->userId = tokens_->userId;
      const std::string accessToken = fresh->accessToken;
      const nlohmann::json user = answer.body.contains("user") ? answer.body["user"] : nlohmann::json();
      // Stored before anyone uses it: a program ended now still holds the token the service expects next.
      adopt(std::move(*fresh), [this, alive, accessToken, user](bool) {
        if (!alive.lock()) return;
        answerRefresh(TokenOutcome{true, accessToken, false, false, {}});
        if (refreshed_ && !user.is_null()) refreshed_(user);
      });
      return;
    }
    if (!refusedForGood(answer)) {
      return answerRefresh(
          TokenOutcome{false, {}, false, answer.timedOut, answer.error.empty() ? "Refresh failed" : answer.error});
    }
    if (!mayReread || !alreadyUsed(answer)) return endSession(answer.error);
    // Spent already: by another process of this profile, whose new tokens are in the store; or by a refresh of ours
    // whose answer was lost. The stored session says which.
    log::info(kPrefix, "The refresh token was already used; reading the stored session again");
    const std::uint64_t generation = generation_;
    worker_.load(kSessionSecretName, [this, alive, spent, generation,
                                      error = answer.error](Result<std::optional<std::string>> stored) {
      if (!alive.lock()) return;
      if (generation != generation_) return answerRefresh(TokenOutcome{false, {}, true, false, "no session"});
      std::optional<SessionTokens> again;
      if (stored && stored.value()) again = SessionTokens::fromText(*stored.value());
      if (!again || again->refreshToken == spent) return endSession(error);
      log::info(kPrefix, "The stored session was refreshed elsewhere; carrying on with it");
      tokens_ = std::move(again);
      scheduleRefresh();
      if (tokens_->expiresAtMs - static_cast<std::int64_t>(config::TOKEN_REFRESH_MARGIN_MS) > scheduler_.nowMs()) {
        return answerRefresh(TokenOutcome{true, tokens_->accessToken, false, false, {}});
      }
      startRefresh(false);
    });
  });
}

}  // namespace varlune::account
