/*
 * Callers on any thread put tasks into a queue sorted by due time, and one thread takes them out
 * and runs them. The queue and the id-to-due-time map change together under one mutex, since
 * cancelling needs the due time to rebuild a queue key. Adding a task wakes the thread, which then
 * works out afresh how long to sleep.
 */
#include "engine/common/EventLoop.hpp"

#include "engine/common/Log.hpp"

#include <chrono>
#include <exception>
#include <future>

namespace varlune {
namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

EventLoop::EventLoop() : thread_([this] { run(); }) {}

// Waits for a task already running to finish. It must run on another thread, as a thread cannot
// join itself.
EventLoop::~EventLoop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::int64_t EventLoop::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void EventLoop::post(Task task) { schedule(0, std::move(task)); }

Scheduler::TimerId EventLoop::schedule(std::int64_t delayMs, Task task) {
  TimerId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    // Steady time keeps delays unaffected by wall clock changes; a negative delay counts as zero.
    const std::int64_t due = steadyMs() + (delayMs > 0 ? delayMs : 0);
    queue_.emplace(std::make_pair(due, id), std::move(task));
    dueById_.emplace(id, due);
  }
  wake_.notify_all();
  return id;
}

void EventLoop::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto found = dueById_.find(id);
  if (found == dueById_.end()) return;
  queue_.erase(std::make_pair(found->second, id));
  dueById_.erase(found);
}

void EventLoop::runAndWait(const Task& task) {
  // Waiting here for a task queued behind the current one would block the loop forever.
  if (onLoopThread()) {
    task();
    return;
  }
  std::promise<void> done;
  post([&] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

void EventLoop::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    const std::int64_t now = steadyMs();
    if (first->first.first > now) {
      wake_.wait_for(lock, std::chrono::milliseconds(first->first.first - now));
      continue;
    }
    Task task = std::move(first->second);
    dueById_.erase(first->first.second);
    queue_.erase(first);
    // Tasks run without the lock because they may post or cancel, which takes the same
    // non-recursive mutex.
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      // A task that throws is a bug; the loop must outlive it.
      log::error("[EventLoop]", "A task failed:", error.what());
    } catch (...) {
      log::error("[EventLoop]", "A task failed:", "unknown exception");
    }
    lock.lock();
  }
}

}  // namespace varlune
