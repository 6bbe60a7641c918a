#include "engine/account/ConnectionHealth.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[ConnectionHealth]";

}  // namespace

const char* connectionStateName(ConnectionState state) {
  switch (state) {
    case ConnectionState::Unknown: return "unknown";
    case ConnectionState::Online: return "online";
    case ConnectionState::Degraded: return "degraded";
    case ConnectionState::Offline: return "offline";
  }
  return "unknown";
}

ConnectionHealth::ConnectionHealth(Scheduler& scheduler, EventSink& events, Probe probe)
    : scheduler_(scheduler), events_(events), probe_(std::move(probe)) {}

ConnectionHealth::~ConnectionHealth() {
  // Probe answers can't be cancelled. Once the token is gone they return early, without touching
  // the object or calling their done callback.
  alive_.reset();
  if (periodic_ != 0) scheduler_.cancel(periodic_);
  if (reconnect_ != 0) scheduler_.cancel(reconnect_);
}

void ConnectionHealth::start() {
  if (periodic_ != 0) scheduler_.cancel(periodic_);
  scheduleNextCheck();
  log::info(kPrefix, "Initialized with periodic checks");
  check();
}

// A repeating timer: each run schedules the next before checking. (A timer holding a shared copy of itself would never
// be freed.)
void ConnectionHealth::scheduleNextCheck() {
  periodic_ = scheduler_.schedule(config::HEALTH_CHECK_INTERVAL_MS, [this] {
    scheduleNextCheck();
    check();
  });
}

void ConnectionHealth::stop() {
  if (periodic_ != 0) scheduler_.cancel(periodic_);
  if (reconnect_ != 0) scheduler_.cancel(reconnect_);
  periodic_ = reconnect_ = 0;
  log::info(kPrefix, "Cleaned up");
}

void ConnectionHealth::setState(ConnectionState next) {
  if (next == state_) return;
  const ConnectionState previous = state_;
  // Stored before anyone is told, so a listener that calls state() sees the new value.
  state_ = next;
  log::info(kPrefix, std::string("State changed: ") + connectionStateName(previous) + " -> " + connectionStateName(next));
  events_.emit("connection.changed",
               {{"state", connectionStateName(next)}, {"previous", connectionStateName(previous)}});
  for (const auto& listener : listeners_) listener(next);
}

void ConnectionHealth::check(CheckDone done) {
  const std::uint64_t number = nextCheck_++;
  if (!probe_) {
    log::info(kPrefix, "Supabase not configured");
    // This counts as an applied result too; max keeps the newest number from moving backwards.
    newestApplied_ = std::max(newestApplied_, number);
    setState(ConnectionState::Offline);
    if (done) done(false);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  probe_(config::HEALTH_CHECK_TIMEOUT_MS, [this, alive, number, done = std::move(done)](ProbeAnswer answer) {
    if (!alive.lock()) return;
    finish(number, answer, done);
  });
}

void ConnectionHealth::finish(std::uint64_t number, const ProbeAnswer& answer, const CheckDone& done) {
  // If checks 4 and 5 overlap and 5 answers first, the later answer to 4 changes neither state nor
  // timers. Its caller still learns whether that probe was answered.
  if (number < newestApplied_) {
    // A later check has already spoken; this older answer says nothing about now.
    if (done) done(answer.answered);
    return;
  }
  newestApplied_ = number;
  if (!answer.answered) {
    log::error(kPrefix, "Health check failed:", answer.failure);
    // Counted before scheduling, because the delay is computed from attempts_ - 1.
    ++attempts_;
    setState(ConnectionState::Offline);
    scheduleReconnect();
  } else if (answer.elapsedMs > config::HEALTH_SLOW_THRESHOLD_MS) {
    log::info(kPrefix, "Health check passed but slow (" + std::to_string(answer.elapsedMs) + "ms) - degraded");
    // A slow answer leaves the failure count and any pending retry as they are; only a fast one
    // clears them.
    setState(ConnectionState::Degraded);
  } else {
    log::info(kPrefix, "Health check passed (" + std::to_string(answer.elapsedMs) + "ms) - online");
    attempts_ = 0;
    if (reconnect_ != 0) scheduler_.cancel(reconnect_);
    reconnect_ = 0;
    setState(ConnectionState::Online);
  }
  if (done) done(answer.answered);
}

void ConnectionHealth::scheduleReconnect() {
  if (reconnect_ != 0) scheduler_.cancel(reconnect_);
  // With a base of 5 s, attempts 1, 2 and 3 shift by 0, 1 and 2 for 5, 10 and 20 s; attempt 5
  // would be 80 s and is cut to 60 s. Capping the exponent keeps the shift bounded during a long
  // outage.
  const int exponent = std::min(attempts_ - 1, 16);
  const std::int64_t delay =
      std::min<std::int64_t>(config::RECONNECT_BASE_DELAY_MS << exponent, config::RECONNECT_MAX_DELAY_MS);
  log::info(kPrefix, "Scheduling reconnection in " + std::to_string(delay / 1000) + "s (attempt " +
                         std::to_string(attempts_) + ")");
  reconnect_ = scheduler_.schedule(delay, [this] {
    // This timer has fired, so its id is cleared before the check can schedule another.
    reconnect_ = 0;
    check();
  });
}

void ConnectionHealth::reportTimeout(const std::string& label) {
  log::warn(kPrefix, label + " timed out");
  // Takes no check number, so the next applied check may replace this state straight away.
  setState(ConnectionState::Degraded);
}

}  // namespace varlune::account
