/*
 * Builds a user from the backend's JSON, from cached text or for the anonymous writer, and writes
 * it back as JSON. The cache path refuses a record with a missing field, while the backend path
 * fills gaps with fallbacks. toJson and fromJson share one shape, so what one writes the other can
 * read.
 */
#include "engine/account/AppUser.hpp"

#include <ctime>

namespace varlune::account {
namespace {

std::string stringOr(const Json& object, const char* key, std::string fallback = {}) {
  if (object.is_object() && object.contains(key) && object[key].is_string()) return object[key].get<std::string>();
  return fallback;
}

}  // namespace

std::string isoTime(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  // strftime stops at seconds, so the milliseconds are added by hand: 1500 gives second 1 and then
  // ".500Z".
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(epochMs % 1000));
  return std::string(text, length) + millis;
}

Json AppUser::toJson() const {
  Json json{{"id", id}, {"email", email}, {"name", name}};
  if (avatarUrl) json["avatarUrl"] = *avatarUrl;
  json["createdAt"] = createdAt;
  json["updatedAt"] = updatedAt;
  return json;
}

std::optional<AppUser> AppUser::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  for (const char* key : {"id", "email", "name", "createdAt", "updatedAt"}) {
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  }
  AppUser user{json["id"].get<std::string>(), json["email"].get<std::string>(), json["name"].get<std::string>(),
               std::nullopt, json["createdAt"].get<std::string>(), json["updatedAt"].get<std::string>()};
  // An empty id could not be matched to any account, so such a record counts as no user.
  if (user.id.empty()) return std::nullopt;
  if (json.contains("avatarUrl") && json["avatarUrl"].is_string()) user.avatarUrl = json["avatarUrl"].get<std::string>();
  return user;
}

std::optional<AppUser> AppUser::fromText(const std::string& text) {
  // The false turns exceptions off: broken text gives a discarded value instead of throwing.
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return fromJson(parsed);
}

AppUser AppUser::anonymous(const std::string& anonymousId, std::int64_t nowMs) {
  const std::string now = isoTime(nowMs);
  return AppUser{anonymousId, "", "Guest", std::nullopt, now, now};
}

AppUser AppUser::fromCloudUser(const Json& cloudUser, std::int64_t nowMs) {
  AppUser user;
  user.id = stringOr(cloudUser, "id");
  user.email = stringOr(cloudUser, "email");
  const Json metadata = cloudUser.is_object() && cloudUser.contains("user_metadata") ? cloudUser["user_metadata"] : Json();
  user.name = stringOr(metadata, "name");
  // Without an "@", find gives npos and substr keeps the whole email; "ann@host" gives "ann".
  if (user.name.empty()) user.name = user.email.substr(0, user.email.find('@'));
  if (user.name.empty()) user.name = "User";
  const std::string avatar = stringOr(metadata, "avatar_url");
  if (!avatar.empty()) user.avatarUrl = avatar;
  // Set before createdAt, which falls back to it when the backend sends no "created_at".
  user.updatedAt = isoTime(nowMs);
  user.createdAt = stringOr(cloudUser, "created_at", user.updatedAt);
  return user;
}

}  // namespace varlune::account
