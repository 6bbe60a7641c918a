// The Content-Security-Policy that accompanies every page: the configured directives, to which a page adds the
// digests of its inline scripts (script-src) and a fresh nonce for each style element that asks for one
// (style-src).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varlune::host {

// A style element opts into a nonce with this attribute value; each is replaced by a fresh random nonce when the
// page is served: <style nonce="__VARLUNE_STYLE_NONCE__">.
inline constexpr std::string_view kStyleNoncePlaceholder = "__VARLUNE_STYLE_NONCE__";

class SecurityPolicy {
 public:
  // Directives in the order they are written, each with its sources.
  using Directives = std::vector<std::pair<std::string, std::vector<std::string>>>;

  // The policy compiled into the program. connect-src holds 'self' and the deployment's cloud, feedback and
  // spam-protection endpoints (set when configuring the build).
  static SecurityPolicy configured();
  explicit SecurityPolicy(Directives directives) : directives_(std::move(directives)) {}

  // "default-src 'self'; script-src ... ; ..." with the extra sources appended to their directives.
  std::string headerFor(std::span<const std::string_view> scriptDigests, std::span<const std::string> styleNonces) const;
  std::string header() const { return headerFor({}, {}); }

 private:
  Directives directives_;
};

// Replaces each nonce placeholder inside a <style> start tag by a fresh random nonce; returns the nonces in order.
std::vector<std::string> fillStyleNonces(std::string& page);

}  // namespace varlune::host
