// The local key-value store: small persistent text values by key, kept in a table of the local database. Used for
// values the interface needs before its first paint (language, theme, the current user) and the anonymous user id.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace varlune::store {

class KeyValueStore {
 public:
  // The key that holds the anonymous local user's id.
  static constexpr std::string_view kAnonymousUserIdKey = "varlune_anonymous_user_id";
  // The signed-in user as last seen, kept by the account service.
  static constexpr std::string_view kCachedUserKey = "varlune_auth_user";
  // The name the session goes by in the secret store; it never lives here.
  static constexpr std::string_view kSessionKey = "varlune_auth_session";

  // Keys only the engine's own services may read or write: the interface's generic access refuses them.
  static bool isReserved(std::string_view key) {
    return key == kAnonymousUserIdKey || key == kCachedUserKey || key == kSessionKey;
  }

  explicit KeyValueStore(Database& database) : database_(database) {}

  // Nothing when the key is not set.
  Result<std::optional<std::string>> get(std::string_view key);
  Status set(std::string_view key, std::string_view value);
  Status remove(std::string_view key);

  // True exactly when the anonymous user id is set and equals id.
  bool isAnonymousUserId(std::string_view id);

 private:
  Database& database_;
};

}  // namespace varlune::store
