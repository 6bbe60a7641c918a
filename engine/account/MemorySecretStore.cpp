/*
 * Keeps secrets in a map that lives as long as the object; an unknown name loads as a success
 * holding no value, and removing one succeeds too.
 */
#include "engine/account/SecretStore.hpp"

namespace varlune::account {

Result<std::optional<std::string>> MemorySecretStore::load(const std::string& name) {
  auto found = secrets_.find(name);
  if (found == secrets_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

Status MemorySecretStore::save(const std::string& name, const std::string& secret) {
  secrets_[name] = secret;
  return ok();
}

Status MemorySecretStore::remove(const std::string& name) {
  secrets_.erase(name);
  return ok();
}

}  // namespace varlune::account
