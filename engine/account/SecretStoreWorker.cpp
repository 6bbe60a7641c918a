/*
 * Runs secret store calls on one worker thread and brings their answers back to the engine loop.
 * Each public call wraps its work in a job for submit(), which queues it and starts a timer on the
 * loop; whichever of answer and timer runs first on the loop calls the caller's callback, and the
 * other finds the request answered. The queue and flags in Shared are guarded by its mutex, while
 * hung_ and the answered marks belong to the loop and need no lock.
 */
#include "engine/account/SecretStoreWorker.hpp"

#include "engine/common/Log.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";
constexpr const char* kNoAnswer = "the Secret Service did not answer in time";

}  // namespace

// Held by the worker object and by the thread itself, so a detached thread still has valid state
// after the owner is destroyed.
struct SecretStoreWorker::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable drained;
  std::deque<std::function<void()>> jobs;
  bool ownerGone = false;  // answers are no longer delivered
  bool stopping = false;   // the thread ends once its queue is empty
  bool busy = false;
  Opener open;
  std::unique_ptr<SecretStore> store;  // touched on the worker thread only
  Scheduler* loop = nullptr;
  std::thread thread;

  // Opens the store on first use, on the worker thread, since opening may block as well. An opener
  // that is empty or returns nothing leaves a memory store in place for good.
  SecretStore& opened() {
    if (!store && open) store = open();
    if (!store) store = std::make_unique<MemorySecretStore>();
    return *store;
  }

  // Posts an answer to the loop, unless the worker's owner is gone.
  void deliver(Scheduler::Task task) {
    // The lock is held across the post: the destructor sets ownerGone under the same mutex, so the
    // loop is not touched after that.
    std::lock_guard lock(mutex);
    if (!ownerGone) loop->post(std::move(task));
  }

  static void run(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    while (true) {
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->jobs.empty()) return;
      auto job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      // Set before the lock is released, or the destructor could see an empty queue and take a
      // running job for finished work.
      shared->busy = true;
      // The job must run unlocked: it calls deliver(), which takes this same mutex, and submit()
      // on the loop would otherwise wait for the store.
      lock.unlock();
      job();
      lock.lock();
      shared->busy = false;
      shared->drained.notify_all();
    }
  }
};

SecretStoreWorker::SecretStoreWorker(Scheduler& loop, Opener open, std::int64_t timeoutMs)
    : loop_(loop), timeoutMs_(timeoutMs), shared_(std::make_shared<Shared>()) {
  shared_->open = std::move(open);
  shared_->loop = &loop;
  // Started last, once the opener and the loop it reads are in place.
  shared_->thread = std::thread(&Shared::run, shared_);
}

SecretStoreWorker::~SecretStoreWorker() {
  // Callbacks already waiting on the loop test this token before they touch the object.
  alive_.reset();
  bool stuck = false;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->ownerGone = true;
    // What was asked is still done (a session saved just before the program ends must reach the keyring), within
    // the time limit.
    if (!hung_) {
      // One limit for everything left: with 5000 ms, three queued jobs share those five seconds.
      shared_->drained.wait_for(lock, std::chrono::milliseconds(timeoutMs_),
                                [&] { return shared_->jobs.empty() && !shared_->busy; });
    }
    // Read under the lock that also clears the queue, so a thread found idle here cannot pick up
    // another job and the join below ends promptly.
    stuck = shared_->busy;
    shared_->jobs.clear();
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  // A thread inside a call that never returns cannot be joined; it holds its own share of the state.
  if (stuck) {
    shared_->thread.detach();
  } else {
    shared_->thread.join();
  }
}

template <typename T>
void SecretStoreWorker::submit(std::function<T(SecretStore&)> job, std::function<void(T)> done, T whenHung) {
  if (hung_) {
    // Posted rather than called, so done does not run inside the caller's own call.
    loop_.post([done = std::move(done), whenHung = std::move(whenHung)]() mutable { done(std::move(whenHung)); });
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  auto answered = std::make_shared<bool>(false);  // read and set on the loop only
  auto finish = std::make_shared<std::function<void(T)>>(std::move(done));
  // The clock starts at queuing, not when the job begins: with a 5000 ms limit, a job that waits
  // 4000 ms behind another has 1000 ms left.
  const Scheduler::TimerId timer = loop_.schedule(timeoutMs_, [this, alive, answered, finish, whenHung]() mutable {
    if (!alive.lock() || *answered) return;
    *answered = true;
    hung_ = true;
    log::error(kPrefix, "The Secret Service did not answer within " + std::to_string(timeoutMs_) +
                            " ms; the session is kept in memory only");
    (*finish)(std::move(whenHung));
  });
  // Weak, because the job sits in a queue owned by Shared; a strong pointer would form a cycle.
  std::weak_ptr<Shared> weakShared = shared_;
  auto work = [this, weakShared, alive, answered, finish, timer, job = std::move(job)]() {
    auto shared = weakShared.lock();
    if (!shared) return;
    T result = job(shared->opened());
    shared->deliver([this, alive, answered, finish, timer, result = std::move(result)]() mutable {
      if (!alive.lock() || *answered) return;
      *answered = true;
      loop_.cancel(timer);
      (*finish)(std::move(result));
    });
  };
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(work));
  }
  shared_->wake.notify_one();
}

void SecretStoreWorker::open(std::function<void(Result<bool>)> done) {
  // The job only asks the question; the opening itself happens in opened(), just before the job
  // runs.
  submit<Result<bool>>(
      [](SecretStore& store) -> Result<bool> { return store.persistent(); }, std::move(done),
      Result<bool>::failure(kNoAnswer));
}

void SecretStoreWorker::load(const std::string& name, std::function<void(Result<std::optional<std::string>>)> done) {
  using Answer = Result<std::optional<std::string>>;
  submit<Answer>(
      [name](SecretStore& store) -> Answer {
        // An exception leaving the worker thread would end the process, so it becomes a failed
        // answer.
        try {
          return store.load(name);
        } catch (const std::exception& error) {
          return Answer::failure(error.what());
        }
      },
      std::move(done), Answer::failure(kNoAnswer));
}

void SecretStoreWorker::save(const std::string& name, const std::string& secret, std::function<void(Status)> done) {
  // Name and secret are captured by value, since the caller's strings may be gone when the job
  // runs.
  submit<Status>(
      [name, secret](SecretStore& store) -> Status {
        try {
          return store.save(name, secret);
        } catch (const std::exception& error) {
          return Status::failure(error.what());
        }
      },
      std::move(done), Status::failure(kNoAnswer));
}

void SecretStoreWorker::remove(const std::string& name, std::function<void(Status)> done) {
  // Queued like the rest, so a removal asked after a save runs after it and the secret does not
  // reappear.
  submit<Status>(
      [name](SecretStore& store) -> Status {
        try {
          return store.remove(name);
        } catch (const std::exception& error) {
          return Status::failure(error.what());
        }
      },
      std::move(done), Status::failure(kNoAnswer));
}

}  // namespace varlune::account
