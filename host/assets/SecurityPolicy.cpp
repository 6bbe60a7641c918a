/*
 * Builds the Content-Security-Policy header for a page from a fixed set of directives plus that
 * page's script digests and style nonces. The nonces are made while the page text is rewritten, so
 * that step has to come before the header is assembled.
 */
#include "host/assets/SecurityPolicy.hpp"
#include "engine/common/Encoding.hpp"


#include <sstream>
#include <stdexcept>

namespace varlune::host {
namespace {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> result;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// 128 random bits from the system's generator, written as hex: far beyond guessing, and valid in a nonce source.
std::string freshNonce() { return encoding::randomHexToken(16); }

}  // namespace

SecurityPolicy SecurityPolicy::configured() {
  std::vector<std::string> connect{"'self'"};
  // A source list with no words leaves connect-src at 'self' alone.
  for (auto& source : words(VARLUNE_CSP_CONNECT_SOURCES)) connect.push_back(std::move(source));
  return SecurityPolicy({
      {"default-src", {"'self'"}},
      // Only the interface's own files and the inline scripts whose digests the packer recorded: an injected
      // script or eval() never runs.
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", std::move(connect)},
  });
}

std::string SecurityPolicy::headerFor(std::span<const std::string_view> scriptDigests,
                                      std::span<const std::string> styleNonces) const {
  std::string header;
  for (const auto& [directive, sources] : directives_) {
    if (!header.empty()) header += "; ";
    header += directive;
    for (const auto& source : sources) header += " " + source;
    if (directive == "script-src") {
      // Digests are appended as they stand and must bring their own single quotes; nonces get
      // theirs here.
      for (auto digest : scriptDigests) header.append(" ").append(digest);
    } else if (directive == "style-src") {
      // Browsers that support nonces ignore 'unsafe-inline' once one is listed, so a style element
      // without a matching nonce is then blocked.
      for (const auto& nonce : styleNonces) header += " 'nonce-" + nonce + "'";
    }
  }
  return header;
}

// Gives each style tag that holds the placeholder its own nonce, returned in page order.
std::vector<std::string> fillStyleNonces(std::string& page) {
  std::vector<std::string> nonces;
  std::size_t at = 0;
  while ((at = page.find("<style", at)) != std::string::npos) {
    const std::size_t tagEnd = page.find('>', at);
    if (tagEnd == std::string::npos) break;
    const std::size_t placeholder = page.find(kStyleNoncePlaceholder, at);
    // The search may run past this tag, so a hit counts only before its closing bracket.
    if (placeholder != std::string::npos && placeholder < tagEnd) {
      nonces.push_back(freshNonce());
      page.replace(placeholder, kStyleNoncePlaceholder.size(), nonces.back());
      // Resuming after the inserted nonce keeps the position valid although the replacement may
      // change the page's length.
      at = placeholder + nonces.back().size();
    } else {
      at = tagEnd;
    }
  }
  return nonces;
}

}  // namespace varlune::host
