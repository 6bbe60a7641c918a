// Every engine service runs on one loop and every timer it keeps (debounces, flushes, health checks) is a loop
// timer. Services take a Scheduler so that tests can drive time by hand (ManualScheduler) while the program runs
// the real loop thread (EventLoop).
#pragma once

#include <cstdint>
#include <functional>

namespace varlune {

class Scheduler {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~Scheduler() = default;

  // Milliseconds since the Unix epoch by this scheduler's clock.
  virtual std::int64_t nowMs() const = 0;
  // Runs the task on the loop after the tasks already posted. Safe to call from any thread.
  virtual void post(Task task) = 0;
  // Runs the task on the loop once delayMs have passed. Safe to call from any thread.
  virtual TimerId schedule(std::int64_t delayMs, Task task) = 0;
  // A cancelled timer never runs; cancelling one that ran or an unknown id does nothing.
  virtual void cancel(TimerId id) = 0;
};

// Runs an action once a quiet time has passed since the last request; a new request replaces a waiting one.
class Debouncer {
 public:
  Debouncer(Scheduler& scheduler, std::int64_t delayMs) : scheduler_(scheduler), delayMs_(delayMs) {}
  ~Debouncer() { cancel(); }
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  void request(Scheduler::Task action) {
    cancel();
    pending_ = scheduler_.schedule(delayMs_, [this, action = std::move(action)] {
      pending_ = 0;
      action();
    });
  }
  void cancel() {
    if (pending_ != 0) scheduler_.cancel(pending_);
    pending_ = 0;
  }
  bool pending() const { return pending_ != 0; }

 private:
  Scheduler& scheduler_;
  std::int64_t delayMs_;
  Scheduler::TimerId pending_ = 0;
};

}  // namespace varlune
