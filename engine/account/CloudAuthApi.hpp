// The auth and profile calls of the cloud backend (Supabase Auth's HTTP API and the "profiles" table), one method
// per call. It only builds requests and reads answers; it keeps no session. Every answer arrives on the loop as a
// CloudAnswer: the parsed JSON body, or why there is none, and the service's own error text when it refused.
#pragma once

#include "engine/account/CloudSettings.hpp"
#include "engine/account/HttpTransport.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace varlune::account {

struct CloudAnswer {
  bool answered = false;  // the service answered (success or refusal)
  bool timedOut = false;
  int status = 0;
  nlohmann::json body;      // null when there is no JSON body
  std::string error;        // the service's message, or why nothing came back
  std::string errorCode;    // the service's "error_code" ("invalid_credentials", "session_not_found", ...)
  std::int64_t elapsedMs = 0;

  bool ok() const { return answered && status >= 200 && status < 300; }
};

class CloudAuthApi {
 public:
  using Done = std::function<void(CloudAnswer)>;

  CloudAuthApi(CloudSettings settings, HttpTransport& transport) : settings_(std::move(settings)), transport_(transport) {}

  bool configured() const { return settings_.configured(); }

  void signInWithPassword(const std::string& email, const std::string& password, std::int64_t timeoutMs, Done done);
  void signUp(const std::string& email, const std::string& password, const nlohmann::json& metadata,
              const std::string& redirectTo, std::int64_t timeoutMs, Done done);
  void refresh(const std::string& refreshToken, std::int64_t timeoutMs, Done done);
  void currentUser(const std::string& accessToken, std::int64_t timeoutMs, Done done);
  void updateUser(const std::string& accessToken, const nlohmann::json& changes, std::int64_t timeoutMs, Done done);
  // scope "local" ends only this session, "global" every session of the user.
  void signOut(const std::string& accessToken, const std::string& scope, std::int64_t timeoutMs, Done done);
  void recover(const std::string& email, const std::string& redirectTo, std::int64_t timeoutMs, Done done);
  void updateProfileRow(const std::string& accessToken, const std::string& userId, const nlohmann::json& fields,
                        std::int64_t timeoutMs, Done done);
  // The cheap real request of the connection check: the auth service's health route.
  void health(std::int64_t timeoutMs, Done done);

 private:
  void call(const std::string& method, const std::string& path, const std::string& accessToken,
            const nlohmann::json* body, std::int64_t timeoutMs, Done done);

  CloudSettings settings_;
  HttpTransport& transport_;
};


}  // namespace varlune::account
