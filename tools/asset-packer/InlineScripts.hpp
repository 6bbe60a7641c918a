// Finds a page's inline scripts and writes the Content-Security-Policy hash source of each, so the policy can allow
// exactly those scripts: 'sha256-' followed by the Base64 SHA-256 digest of the script's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varlune::packer {

// The texts of the page's <script> elements that have no src attribute, in document order.
std::vector<std::string_view> inlineScripts(std::string_view html);
std::string sha256Source(std::string_view text);

}  // namespace varlune::packer
