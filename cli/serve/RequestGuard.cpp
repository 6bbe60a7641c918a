/*
 * Plain checks on header values and the token, each answering for one condition only; the caller
 * has to combine them and refuse the request.
 */
#include "cli/serve/RequestGuard.hpp"
#include "engine/common/Encoding.hpp"

#include <openssl/crypto.h>

#include <stdexcept>

namespace varlune::cli {

std::string newToken() { return encoding::randomHexToken(32); }

bool hostAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool originAllowed(const std::optional<std::string>& origin, int port) {
  if (!origin) return true;
  const std::string suffix = ":" + std::to_string(port);
  return *origin == "http://127.0.0.1" + suffix || *origin == "http://localhost" + suffix;
}

bool tokenMatches(std::string_view given, std::string_view token) {
  // The sizes must agree first, because the comparison reads token.size() bytes from both; an
  // empty token matches nothing.
  return !token.empty() && given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

std::optional<std::string_view> bearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  if (!authorization.starts_with(kScheme)) return std::nullopt;
  // The result points into the header's text and must not outlive it.
  return authorization.substr(kScheme.size());
}

}  // namespace varlune::cli
