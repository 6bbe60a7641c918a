/*
 * Forwards reads, writes and removals to the database and logs a failure with its key before
 * returning the same result, which the caller still has to check.
 */
#include "engine/store/KeyValueStore.hpp"

#include "engine/common/Log.hpp"

namespace varlune::store {

Result<std::optional<std::string>> KeyValueStore::get(std::string_view key) {
  auto value = database_.getValue(key);
  // A key that is not set is a success holding nothing, so only a failed read is logged.
  if (!value) log::error("[Storage]", "Error reading " + std::string(key) + ":", value.error());
  return value;
}

Status KeyValueStore::set(std::string_view key, std::string_view value) {
  Status written = database_.setValue(key, value);
  if (!written) log::error("[Storage]", "Error writing " + std::string(key) + ":", written.error());
  return written;
}

Status KeyValueStore::remove(std::string_view key) {
  Status removed = database_.removeValue(key);
  if (!removed) log::error("[Storage]", "Error removing " + std::string(key) + ":", removed.error());
  return removed;
}

bool KeyValueStore::isAnonymousUserId(std::string_view id) {
  auto anonymous = database_.getValue(kAnonymousUserIdKey);
  // Bypasses get(), so a failed read gives false without a log line; an empty stored id matches
  // nothing, not even an empty id.
  return anonymous && anonymous.value() && !anonymous.value()->empty() && *anonymous.value() == id;
}

}  // namespace varlune::store
