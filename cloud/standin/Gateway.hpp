// What Supabase's gateway does before a request reaches a service: the publishable key must be present and right,
// and a bearer access token, when one is sent, must be signed with the deployment's secret and unexpired.
#pragma once

#include <httplib.h>

#include <string>

#include "cloud/standin/Database.hpp"
#include "cloud/standin/Jwt.hpp"
#include "engine/common/Result.hpp"

namespace varlune::cloud {

enum class TokenProblem { Missing, Invalid, Expired };

struct TokenCheck {
  bool valid = false;
  TokenProblem problem = TokenProblem::Missing;
  Caller caller;
};

class Gateway {
 public:
  Gateway(std::string apiKey, const JwtSigner& signer) : apiKey_(std::move(apiKey)), signer_(signer) {}

  // False, with the 401 answer written, when the request lacks the publishable key or carries a wrong one.
  bool admit(const httplib::Request& request, httplib::Response& response) const;

  // The signed-in caller named by the bearer token. The publishable key itself, or no token, is "Missing" (an
  // anonymous request); a token that is not an unexpired user token signed by us is "Invalid" or "Expired".
  TokenCheck callerOf(const httplib::Request& request) const;

 private:
  std::string apiKey_;
  const JwtSigner& signer_;
};

long long unixSeconds();

}  // namespace varlune::cloud
