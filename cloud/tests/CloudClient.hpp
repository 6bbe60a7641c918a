// A minimal client of the cloud backend's HTTP API for tests and the benchmark: it sends what a Supabase client
// sends (publishable key, bearer token, JSON) and hands back the status and the parsed body.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace varlune::cloud::testing {

struct Reply {
  int status = 0;  // 0 when the request itself failed
  std::string text;
  nlohmann::json body;  // discarded when the text is not JSON
};

struct Account {
  std::string id;
  std::string email;
  std::string password;
  std::string accessToken;
  std::string refreshToken;
};

inline std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

class CloudClient {
 public:
  CloudClient() : CloudClient(environmentValue("VARLUNE_CLOUD_URL"), environmentValue("VARLUNE_CLOUD_API_KEY")) {}
  CloudClient(std::string url, std::string apiKey) : url_(std::move(url)), apiKey_(std::move(apiKey)), http_(url_) {
    http_.set_read_timeout(60, 0);
  }

  const std::string& apiKey() const { return apiKey_; }

  // method: "GET", "POST", "PUT", "PATCH". token: a bearer token, or empty for the publishable key alone.
  Reply send(const std::string& method, const std::string& path, const std::string& body,
             const std::string& token = {}, bool withApiKey = true,
             const std::string& contentType = "application/json") {
    httplib::Headers headers;
    if (withApiKey) headers.emplace("apikey", apiKey_);
    headers.emplace("Authorization", "Bearer " + (token.empty() ? apiKey_ : token));
    httplib::Result result = method == "GET"    ? http_.Get(path, headers)
                             : method == "PUT"  ? http_.Put(path, headers, body, contentType)
                             : method == "PATCH" ? http_.Patch(path, headers, body, contentType)
                                                 : http_.Post(path, headers, body, contentType);
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
  }

  Reply post(const std::string& path, const nlohmann::json& body, const std::string& token = {}) {
    return send("POST", path, body.dump(), token);
  }

  Reply rpc(const std::string& function, const nlohmann::json& body, const std::string& token) {
    return post("/rest/v1/rpc/" + function, body, token);
  }

  Reply signUp(const std::string& email, const std::string& password, const nlohmann::json& data = {}) {
    nlohmann::json body = {{"email", email}, {"password", password}};
    if (!data.is_null()) body["data"] = data;
    return post("/auth/v1/signup", body);
  }

  Reply signIn(const std::string& email, const std::string& password) {
    return post("/auth/v1/token?grant_type=password", {{"email", email}, {"password", password}});
  }

  Reply refresh(const std::string& refreshToken) {
    return post("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", refreshToken}});
  }

  // A new account with a unique email; empty id when the sign-up failed.
  Account createAccount(const std::string& name) {
    static int counter = 0;
    Account account;
    account.email = name + "-" + std::to_string(++counter) + "-" + std::to_string(std::rand()) + "@example.test";
    account.password = "correct horse " + name;
    Reply reply = signUp(account.email, account.password, {{"name", name}});
    if (reply.status != 200 || !reply.body.is_object()) return account;
    account.id = reply.body["user"]["id"];
    account.accessToken = reply.body["access_token"];
    account.refreshToken = reply.body["refresh_token"];
    return account;
  }

 private:
  std::string url_;
  std::string apiKey_;
  httplib::Client http_;
};

}  // namespace varlune::cloud::testing
