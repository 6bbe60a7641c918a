#include "engine/account/CloudAuthApi.hpp"
#include "engine/common/Encoding.hpp"

#include <cstdio>

namespace varlune::account {
namespace {

// Supabase Auth names its message "msg" (or "error_description"/"message" on older routes), and REST "message".
std::string serviceMessage(const nlohmann::json& body) {
  // A null body, as left by an empty or non-JSON response, ends here with an empty string, and
  // call() then falls back to the status code.
  if (!body.is_object()) return {};
  // The order decides when several keys are present: {"error": "x", "msg": "y"} yields "y". A key
  // holding something other than a string is passed over.
  for (const char* key : {"msg", "error_description", "message", "error"}) {
    if (body.contains(key) && body[key].is_string()) return body[key].get<std::string>();
  }
  return {};
}

}  // namespace

// The body pointer is read only before send(), so callers may pass the address of a local. A null
// pointer means no body and no Content-Type header.
void CloudAuthApi::call(const std::string& method, const std::string& path, const std::string& accessToken,
                        const nlohmann::json* body, std::int64_t timeoutMs, Done done) {
  HttpRequest request;
  request.method = method;
  request.url = settings_.url + path;
  request.timeoutMs = timeoutMs;
  request.headers.emplace_back("apikey", settings_.key);
  // Without a user token the project key doubles as the bearer token, which is how sign-in,
  // sign-up, refresh, recovery and health go out.
  request.headers.emplace_back("Authorization", "Bearer " + (accessToken.empty() ? settings_.key : accessToken));
  request.headers.emplace_back("Accept", "application/json");
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body->dump();
  }
  transport_.send(std::move(request), [done = std::move(done)](HttpResponse response) {
    CloudAnswer answer;
    answer.answered = response.answered;
    answer.timedOut = response.timedOut;
    answer.status = response.status;
    answer.elapsedMs = response.elapsedMs;
    // Nothing came back, so there is no status or body to interpret and the transport's failure
    // text becomes the error.
    if (!response.answered) {
      answer.error = response.failure;
      return done(std::move(answer));
    }
    if (!response.body.empty()) {
      // With exceptions turned off, bad JSON gives a discarded value, which is then replaced by
      // null. A 200 with an HTML page is therefore still ok(), but with a null body.
      answer.body = nlohmann::json::parse(response.body, nullptr, false);
      if (answer.body.is_discarded()) answer.body = nullptr;
    }
    if (!answer.ok()) {
      answer.error = serviceMessage(answer.body);
      if (answer.error.empty()) answer.error = "The service answered " + std::to_string(response.status);
      if (answer.body.is_object() && answer.body.contains("error_code") && answer.body["error_code"].is_string()) {
        answer.errorCode = answer.body["error_code"].get<std::string>();
      }
    }
    done(std::move(answer));
  });
}

void CloudAuthApi::signInWithPassword(const std::string& email, const std::string& password, std::int64_t timeoutMs,
                                      Done done) {
  const nlohmann::json body{{"email", email}, {"password", password}};
  call("POST", "/auth/v1/token?grant_type=password", {}, &body, timeoutMs, std::move(done));
}

void CloudAuthApi::signUp(const std::string& email, const std::string& password, const nlohmann::json& metadata,
                          const std::string& redirectTo, std::int64_t timeoutMs, Done done) {
  const nlohmann::json body{{"email", email}, {"password", password}, {"data", metadata}};
  std::string path = "/auth/v1/signup";
  if (!redirectTo.empty()) path += "?redirect_to=" + encoding::percentEncode(redirectTo);
  call("POST", path, {}, &body, timeoutMs, std::move(done));
}

void CloudAuthApi::refresh(const std::string& refreshToken, std::int64_t timeoutMs, Done done) {
  const nlohmann::json body{{"refresh_token", refreshToken}};
  call("POST", "/auth/v1/token?grant_type=refresh_token", {}, &body, timeoutMs, std::move(done));
}

void CloudAuthApi::currentUser(const std::string& accessToken, std::int64_t timeoutMs, Done done) {
  call("GET", "/auth/v1/user", accessToken, nullptr, timeoutMs, std::move(done));
}

void CloudAuthApi::updateUser(const std::string& accessToken, const nlohmann::json& changes, std::int64_t timeoutMs,
                              Done done) {
  call("PUT", "/auth/v1/user", accessToken, &changes, timeoutMs, std::move(done));
}

void CloudAuthApi::signOut(const std::string& accessToken, const std::string& scope, std::int64_t timeoutMs,
                           Done done) {
  const nlohmann::json none = nlohmann::json::object();
  call("POST", "/auth/v1/logout?scope=" + encoding::percentEncode(scope), accessToken, &none, timeoutMs, std::move(done));
}

void CloudAuthApi::recover(const std::string& email, const std::string& redirectTo, std::int64_t timeoutMs,
                           Done done) {
  const nlohmann::json body{{"email", email}};
  std::string path = "/auth/v1/recover";
  if (!redirectTo.empty()) path += "?redirect_to=" + encoding::percentEncode(redirectTo);
  call("POST", path, {}, &body, timeoutMs, std::move(done));
}

void CloudAuthApi::updateProfileRow(const std::string& accessToken, const std::string& userId,
                                    const nlohmann::json& fields, std::int64_t timeoutMs, Done done) {
  call("PATCH", "/rest/v1/profiles?id=eq." + encoding::percentEncode(userId), accessToken, &fields, timeoutMs,
       std::move(done));
}

void CloudAuthApi::health(std::int64_t timeoutMs, Done done) {
  call("GET", "/auth/v1/health", {}, nullptr, timeoutMs, std::move(done));
}

}  // namespace varlune::account
