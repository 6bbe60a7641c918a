// A scheduler for tests: nothing runs until the test advances the clock, and then every task that has come due
// runs in order on the calling thread. Tasks may be posted from other threads (a worker's answer), as on the real loop.
#pragma once

#include "engine/common/Scheduler.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace varlune {

class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(std::int64_t startMs = 1'700'000'000'000) : now_(startMs) {}

  std::int64_t nowMs() const override { return now_; }
  void post(Task task) override { schedule(0, std::move(task)); }
  TimerId schedule(std::int64_t delayMs, Task task) override {
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    const std::int64_t due = now_ + (delayMs > 0 ? delayMs : 0);
    queue_.emplace(std::make_pair(due, id), std::move(task));
    dueById_.emplace(id, due);
    return id;
  }
  void cancel(TimerId id) override {
    std::lock_guard lock(mutex_);
    auto found = dueById_.find(id);
    if (found == dueById_.end()) return;
    queue_.erase(std::make_pair(found->second, id));
    dueById_.erase(found);
  }

  // Moves the clock forward by ms, running every task that comes due on the way at its own time.
  void advance(std::int64_t ms) {
    const std::int64_t target = now_ + ms;
    while (true) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || queue_.begin()->first.first > target) break;
        auto first = queue_.begin();
        now_ = first->first.first;
        task = std::move(first->second);
        dueById_.erase(first->first.second);
        queue_.erase(first);
      }
      task();
    }
    now_ = target;
  }
  // Runs what is due now (posted tasks) without moving the clock.
  void runPending() { advance(0); }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  std::atomic<std::int64_t> now_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::int64_t, TimerId>, Task> queue_;
  std::map<TimerId, std::int64_t> dueById_;
  TimerId nextId_ = 1;
};

}  // namespace varlune
