#include "engine/account/CallbackLink.hpp"
#include "engine/common/Encoding.hpp"

#include <cstdlib>

namespace varlune::account {
namespace {

std::string decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && encoding::hexValue(text[i + 1]) >= 0 && encoding::hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(encoding::hexValue(text[i + 1]) * 16 + encoding::hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string valueOf(const std::map<std::string, std::string>& values, const char* key) {
  auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

}  // namespace

std::map<std::string, std::string> parseFormEncoded(const std::string& text) {
  std::map<std::string, std::string> values;
  std::size_t start = (!text.empty() && (text[0] == '?' || text[0] == '#')) ? 1 : 0;
  while (start < text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (!pair.empty()) {
      // Splitting comes before decoding, so "a=b%26c" keeps its "&" inside the value. Only the
      // first "=" separates, a key without one gets an empty value, and a repeated key keeps its
      // last value.
      values[decode(pair.substr(0, equals))] = equals == std::string::npos ? std::string() : decode(pair.substr(equals + 1));
    }
    start = end + 1;
  }
  return values;
}

CallbackLink CallbackLink::parse(const std::string& query, const std::string& fragment) {
  const auto inQuery = parseFormEncoded(query);
  const auto inFragment = parseFormEncoded(fragment);
  CallbackLink link;
  link.accessToken = valueOf(inFragment, "access_token");
  link.refreshToken = valueOf(inFragment, "refresh_token");
  const std::string expiresAt = valueOf(inFragment, "expires_at");
  // Seconds become milliseconds; text without leading digits yields 0.
  if (!expiresAt.empty()) link.expiresAtMs = std::strtoll(expiresAt.c_str(), nullptr, 10) * 1000;
  link.type = valueOf(inFragment, "type");
  if (link.type.empty()) link.type = valueOf(inQuery, "type");
  if (link.type.empty() && valueOf(inQuery, "action") == "recovery") link.type = "recovery";
  // The query is read first, so its error wins over the fragment's.
  for (const auto* values : {&inQuery, &inFragment}) {
    if (link.error.empty()) link.error = valueOf(*values, "error");
    if (link.errorDescription.empty()) link.errorDescription = valueOf(*values, "error_description");
  }
  return link;
}

}  // namespace varlune::account
