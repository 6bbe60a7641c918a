/*
 * Decides from the headers alone whether a request may enter and who sent it. admit() checks the
 * key and writes its own refusal; callerOf() writes nothing and leaves the answer to the route.
 * Whether the session still exists is settled later, by Database::asCaller().
 */
#include "cloud/standin/Gateway.hpp"

#include <chrono>

#include "cloud/standin/Crypto.hpp"
#include "cloud/standin/Replies.hpp"

namespace varlune::cloud {

long long unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool Gateway::admit(const httplib::Request& request, httplib::Response& response) const {
  if (!request.has_header("apikey")) {
    sendJson(response, 401, {{"message", "No API key found in request"}});
    return false;
  }
  if (!crypto::equalInConstantTime(request.get_header_value("apikey"), apiKey_)) {
    sendJson(response, 401, {{"message", "Invalid API key"}});
    return false;
  }
  return true;
}

TokenCheck Gateway::callerOf(const httplib::Request& request) const {
  TokenCheck check;
  std::string header = request.get_header_value("Authorization");
  // "Bearer " is 7 characters, so a header with nothing after it counts as Missing, the default in
  // check.
  if (header.size() <= 7 || (header.compare(0, 7, "Bearer ") != 0 && header.compare(0, 7, "bearer ") != 0)) {
    return check;
  }
  std::string token = header.substr(7);
  if (crypto::equalInConstantTime(token, apiKey_)) {
    return check;
  }
  Result<nlohmann::json> claims = signer_.verify(token, unixSeconds());
  if (!claims) {
    check.problem = claims.error() == "expired" ? TokenProblem::Expired : TokenProblem::Invalid;
    return check;
  }
  const nlohmann::json& values = *claims;
  // A good signature is not enough: both ids must be texts, since they are copied into Caller
  // below and bound into SQL.
  if (values.value("role", std::string()) != "authenticated" || !values.contains("sub") ||
      !values["sub"].is_string() || !values.contains("session_id") || !values["session_id"].is_string()) {
    check.problem = TokenProblem::Invalid;
    return check;
  }
  check.valid = true;
  check.caller = Caller{values["sub"].get<std::string>(), values["session_id"].get<std::string>(), values.dump()};
  return check;
}

}  // namespace varlune::cloud
