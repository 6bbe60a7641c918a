// The engine's single loop thread. Tasks and timers run one at a time, in order of their due time and then of
// their posting, so services see interleaving only between tasks, never inside one.
#pragma once

#include "engine/common/Scheduler.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace varlune {

class EventLoop final : public Scheduler {
 public:
  EventLoop();
  ~EventLoop() override;  // stops the loop; tasks not yet run are dropped
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  std::int64_t nowMs() const override;
  void post(Task task) override;
  TimerId schedule(std::int64_t delayMs, Task task) override;
  void cancel(TimerId id) override;

  // Runs the task on the loop and waits for it; runs it at once when called on the loop thread.
  void runAndWait(const Task& task);
  bool onLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Keyed by (due time on the steady clock in ms, id): ids grow, so equal due times keep posting order.
  std::map<std::pair<std::int64_t, TimerId>, Task> queue_;
  std::map<TimerId, std::int64_t> dueById_;
  TimerId nextId_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace varlune
