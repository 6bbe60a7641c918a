// What a confirmation or password-reset link carries when it lands on the callback page: the session in the
// fragment (access_token, refresh_token, expires_at, type) and, on failure, "error" / "error_description" in the
// query or the fragment.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace varlune::account {

struct CallbackLink {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresAtMs = 0;
  std::string type;    // "signup", "recovery", ... (from "type", or "action" in the query)
  std::string error;
  std::string errorDescription;

  bool recovery() const { return type == "recovery"; }

  // query and fragment as the page has them (with or without the leading "?" / "#").
  static CallbackLink parse(const std::string& query, const std::string& fragment);
};

// "a=1&b=x%20y" -> {a: 1, b: "x y"}; "+" reads as a blank. Malformed escapes are kept as they stand.
std::map<std::string, std::string> parseFormEncoded(const std::string& text);

}  // namespace varlune::account
