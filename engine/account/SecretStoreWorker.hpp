// The secret store's calls, off the engine loop. The Secret Service answers over D-Bus from a daemon that can hang
// (a keyring waiting for a password prompt nobody sees, a daemon stuck on a lock): its calls run here on a thread of
// their own, one at a time and in the order asked, and each answer is posted back to the loop. An answer that has not
// come within the time limit is given up: the caller hears that the store did not answer, and every later call is
// answered the same at once (the store is taken as gone for this run), so the program carries on in memory.
#pragma once

#include "engine/account/SecretStore.hpp"
#include "engine/common/Scheduler.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varlune::account {

class SecretStoreWorker {
 public:
  using Opener = std::function<std::unique_ptr<SecretStore>()>;

  SecretStoreWorker(Scheduler& loop, Opener open, std::int64_t timeoutMs);
  // Stops the thread; one stuck in a call is left to end with the process, and nothing it finds is delivered.
  ~SecretStoreWorker();
  SecretStoreWorker(const SecretStoreWorker&) = delete;
  SecretStoreWorker& operator=(const SecretStoreWorker&) = delete;

  // Opens the store (on the worker) and answers whether what it keeps outlives the process.
  void open(std::function<void(Result<bool> persistent)> done);
  void load(const std::string& name, std::function<void(Result<std::optional<std::string>>)> done);
  void save(const std::string& name, const std::string& secret, std::function<void(Status)> done);
  void remove(const std::string& name, std::function<void(Status)> done);

  // True once a call ran past the time limit.
  bool hung() const { return hung_; }

 private:
  struct Shared;
  template <typename T>
  void submit(std::function<T(SecretStore&)> job, std::function<void(T)> done, T whenHung);

  Scheduler& loop_;
  std::int64_t timeoutMs_;
  std::shared_ptr<Shared> shared_;
  bool hung_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varlune::account
