// The current user as the interface sees it: the anonymous local writer ("Guest") or an account mapped from the
// backend's user. Dates travel as ISO-8601 texts; the cached copy in the key-value store uses the same JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace varlune::account {

using Json = nlohmann::ordered_json;

struct AppUser {
  std::string id;
  std::string email;
  std::string name;
  std::optional<std::string> avatarUrl;
  std::string createdAt;
  std::string updatedAt;

  Json toJson() const;
  // Nothing when the text is not a user (a broken cache reads as absent).
  static std::optional<AppUser> fromJson(const Json& json);
  static std::optional<AppUser> fromText(const std::string& text);

  static AppUser anonymous(const std::string& anonymousId, std::int64_t nowMs);
  // name: metadata "name", else the part of the email before "@", else "User".
  static AppUser fromCloudUser(const Json& cloudUser, std::int64_t nowMs);
};

// "2026-12-14T12:55:46.123Z".
std::string isoTime(std::int64_t epochMs);

}  // namespace varlune::account
