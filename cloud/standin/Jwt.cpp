/*
 * Builds and checks three-part tokens, header.payload.signature, each part in base64url. sign()
 * and verify() compute the HMAC over the encoded text of the first two parts, so both must use the
 * same secret.
 */
#include "cloud/standin/Jwt.hpp"

#include "cloud/standin/Crypto.hpp"

namespace varlune::cloud {

std::string JwtSigner::sign(const nlohmann::json& claims) const {
  static const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  std::string signingInput = header + "." + crypto::base64UrlEncode(claims.dump());
  return signingInput + "." + crypto::base64UrlEncode(crypto::hmacSha256(secret_, signingInput));
}

Result<nlohmann::json> JwtSigner::verify(std::string_view token, long long nowSeconds) const {
  using Claims = Result<nlohmann::json>;
  std::size_t first = token.find('.');
  std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Claims::failure("invalid");
  }
  std::string headerText;
  std::string payloadText;
  std::string signature;
  if (!crypto::base64UrlDecode(token.substr(0, first), headerText) ||
      !crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payloadText) ||
      !crypto::base64UrlDecode(token.substr(second + 1), signature)) {
    return Claims::failure("invalid");
  }
  nlohmann::json header = nlohmann::json::parse(headerText, nullptr, false);
  if (!header.is_object() || header.value("alg", std::string()) != "HS256") {
    return Claims::failure("invalid");
  }
  // Computed over the text as received, because encoding the parsed JSON again could change its
  // bytes. The claims are parsed only after this matches, so "expired" is reported only for tokens
  // with a good signature.
  std::string expected = crypto::hmacSha256(secret_, token.substr(0, second));
  if (!crypto::equalInConstantTime(signature, expected)) {
    return Claims::failure("invalid");
  }
  nlohmann::json claims = nlohmann::json::parse(payloadText, nullptr, false);
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number()) {
    return Claims::failure("invalid");
  }
  // A token ends at its "exp" second: with exp 1000 it passes at 999 and is expired at 1000.
  if (claims["exp"].get<double>() <= static_cast<double>(nowSeconds)) {
    return Claims::failure("expired");
  }
  return claims;
}

}  // namespace varlune::cloud
