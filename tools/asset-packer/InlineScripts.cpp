/*
 * Scans HTML text for script elements without a src attribute and builds hash sources from text.
 * The search runs on a lower-cased copy, while the results are views into the caller's html, which
 * must outlive them. It is a plain text search, not an HTML parser.
 */
#include "tools/asset-packer/InlineScripts.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace varlune::packer {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// True when the start tag (the text between "<script" and ">") has a src attribute.
bool hasSource(std::string_view tag) {
  const std::string attributes = lower(tag);
  // Tries each "src" until one is a whole attribute name. In " data-src=a src=b" the first follows
  // '-' and is passed over, and the second counts; " srcset=" fails because 's' follows.
  for (std::size_t at = attributes.find("src"); at != std::string::npos; at = attributes.find("src", at + 1)) {
    const bool startsName = at == 0 || std::isspace(static_cast<unsigned char>(attributes[at - 1]));
    std::size_t after = at + 3;
    while (after < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[after]))) after++;
    const bool endsName = after >= attributes.size() || attributes[after] == '=' || attributes[after] == '/' ||
                          std::isspace(static_cast<unsigned char>(attributes[at + 3]));
    if (startsName && endsName) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string_view> inlineScripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  const std::string folded = lower(html);  // same offsets as html: ASCII folding keeps lengths
  std::size_t at = 0;
  while ((at = folded.find("<script", at)) != std::string::npos) {
    const std::size_t nameEnd = at + 7;
    if (nameEnd < folded.size() && folded[nameEnd] != '>' && folded[nameEnd] != '/' &&
        !std::isspace(static_cast<unsigned char>(folded[nameEnd]))) {
      at = nameEnd;  // "<scripts" or similar: not a script element
      continue;
    }
    const std::size_t tagEnd = folded.find('>', nameEnd);
    // An unfinished tag or a script without an end tag stops the scan, keeping the scripts found
    // so far.
    if (tagEnd == std::string::npos) break;
    const std::size_t close = folded.find("</script", tagEnd + 1);
    if (close == std::string::npos) break;
    if (!hasSource(html.substr(nameEnd, tagEnd - nameEnd))) {
      // Cut from html, not the folded copy, because the hash depends on the exact letter case.
      scripts.push_back(html.substr(tagEnd + 1, close - tagEnd - 1));
    }
    at = close + 8;
  }
  return scripts;
}

std::string sha256Source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  // For 32 digest bytes this is 4 * 11 + 1 = 45: 44 Base64 characters and the terminating NUL,
  // which the returned length leaves out.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

}  // namespace varlune::packer
