// Access tokens: JSON Web Tokens signed with HMAC-SHA256 under the deployment's secret, as Supabase Auth issues them.
// Only "HS256" is accepted on the way in; a token with any other algorithm, a bad signature or a past "exp" is
// refused.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/common/Result.hpp"

namespace varlune::cloud {

class JwtSigner {
 public:
  explicit JwtSigner(std::string secret) : secret_(std::move(secret)) {}

  std::string sign(const nlohmann::json& claims) const;

  // The claims of a valid, unexpired token; the error says why a token is refused ("expired" or "invalid").
  Result<nlohmann::json> verify(std::string_view token, long long nowSeconds) const;

 private:
  std::string secret_;
};

}  // namespace varlune::cloud
