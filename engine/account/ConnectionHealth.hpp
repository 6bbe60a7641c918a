// Whether the cloud backend can be reached, and how well: one monitor for the engine. A check sends a small real
// request (the auth service's health route) with a 10 s limit: an answer within 2 s is "online", a slower one
// "degraded", none "offline". After a failed check a retry follows after 5, 10, 20, 40 s and then every 60 s, beside
// the periodic check every 30 s; a fast success resets the delay. Checks may overlap: each is numbered and a result
// older than the newest one already applied is dropped, so a slow early check never overwrites a later answer. Any
// cloud call that runs into its time limit reports it here and lowers the state to "degraded".
//
// Every change of state (and only a change) is logged and pushed as "connection.changed".
#pragma once

#include "engine/common/EventSink.hpp"
#include "engine/common/Scheduler.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varlune::account {

enum class ConnectionState { Unknown, Online, Degraded, Offline };

const char* connectionStateName(ConnectionState state);

class ConnectionHealth {
 public:
  struct ProbeAnswer {
    bool answered = false;
    std::int64_t elapsedMs = 0;
    std::string failure;
  };
  // Sends one probe with the given time limit and answers on the loop.
  using Probe = std::function<void(std::int64_t timeoutMs, std::function<void(ProbeAnswer)> done)>;
  using CheckDone = std::function<void(bool reachable)>;

  // probe is empty when no backend is configured: every check then answers "offline" at once, without retries.
  ConnectionHealth(Scheduler& scheduler, EventSink& events, Probe probe);
  ~ConnectionHealth();
  ConnectionHealth(const ConnectionHealth&) = delete;
  ConnectionHealth& operator=(const ConnectionHealth&) = delete;

  // Runs a check now and then every 30 s. Starting again restarts the periodic timer.
  void start();
  void stop();
  bool started() const { return periodic_ != 0; }

  void check(CheckDone done = {});
  ConnectionState state() const { return state_; }
  void resetReconnectAttempts() { attempts_ = 0; }
  int reconnectAttempts() const { return attempts_; }
  // A cloud call ran into its limit: "[ConnectionHealth] {label} timed out", state "degraded".
  void reportTimeout(const std::string& label);
  // Called once per change of state.
  void onChange(std::function<void(ConnectionState)> listener) { listeners_.push_back(std::move(listener)); }

 private:
  void setState(ConnectionState next);
  void finish(std::uint64_t number, const ProbeAnswer& answer, const CheckDone& done);
  void scheduleNextCheck();
  void scheduleReconnect();

  Scheduler& scheduler_;
  EventSink& events_;
  Probe probe_;
  ConnectionState state_ = ConnectionState::Unknown;
  int attempts_ = 0;
  std::uint64_t nextCheck_ = 1;
  std::uint64_t newestApplied_ = 0;
  Scheduler::TimerId periodic_ = 0;
  Scheduler::TimerId reconnect_ = 0;
  std::vector<std::function<void(ConnectionState)>> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varlune::account
