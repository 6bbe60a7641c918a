// Where the account's session (access and refresh tokens) is kept: never in the database, its WAL, the key-value
// store or a log. The desktop's Secret Service (through libsecret) keeps it across restarts; when none answers, the
// session lives in memory only and the writer signs in again next time.
#pragma once

#include "engine/common/Result.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace varlune::account {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual Result<std::optional<std::string>> load(const std::string& name) = 0;
  virtual Status save(const std::string& name, const std::string& secret) = 0;
  virtual Status remove(const std::string& name) = 0;
  // True when what is saved outlives the process.
  virtual bool persistent() const = 0;
};

class MemorySecretStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> load(const std::string& name) override;
  Status save(const std::string& name, const std::string& secret) override;
  Status remove(const std::string& name) override;
  bool persistent() const override { return false; }

 private:
  std::map<std::string, std::string> secrets_;
};

// The Secret Service store for one data folder (two profiles never share a session), or nothing when no Secret
// Service answers (no session bus, no keyring daemon, a locked keyring that cannot be opened).
std::unique_ptr<SecretStore> openSystemSecretStore(const std::filesystem::path& dataFolder);

// The system store when one answers, else memory. VARLUNE_SECRET_STORE=memory forces memory (tests, CI).
std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& dataFolder);

}  // namespace varlune::account
