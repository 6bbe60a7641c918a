#include "host/links/AppLinks.hpp"

#include "engine/config/Configuration.hpp"

namespace varlune::host {
namespace {

constexpr std::size_t kMaxLinkLength = 8192;

bool printableAscii(const std::string& text) {
  for (char c : text) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::string appLinkOrigin() { return std::string(config::DESKTOP_LINK_ORIGIN); }

std::optional<std::string> appLinkTarget(const std::string& link) {
  // A link is URL text: no spaces, no control or non-ASCII characters (those arrive percent-encoded).
  if (link.size() > kMaxLinkLength || !printableAscii(link)) return std::nullopt;
  const std::string callbackPath(config::AUTH_CALLBACK_PATH);
  const std::string prefix = appLinkOrigin() + callbackPath;
  if (link.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rest = link.substr(prefix.size());
  // The path ends there: only a query or a fragment may follow ("/auth/callbackx" or "/auth/callback/.." do not).
  if (!rest.empty() && rest[0] != '?' && rest[0] != '#') return std::nullopt;
  return callbackPath + rest;
}

}  // namespace varlune::host
