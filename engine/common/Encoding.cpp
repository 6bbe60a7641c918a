/*
 * Turns raw bytes into text forms and draws random bytes from OpenSSL. Both base64 variants run
 * through one helper that takes the alphabet and the padding choice, and a random token is a
 * random draw passed through the hex encoder. No state is kept between calls.
 */
#include "engine/common/Encoding.hpp"

#include <openssl/rand.h>

#include <stdexcept>

namespace varlune::encoding {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes form a 24-bit number that is cut into four 6-bit indexes: "Man" is 0x4D616E, giving
// 19, 22, 5, 46 and so "TWFu".
std::string base64With(std::string_view bytes, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Goes through unsigned char because a signed char of 0x80 or more would sign-extend and spill
  // ones into the neighbouring bytes of value.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned value = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += alphabet[(value >> 18) & 63];
    out += alphabet[(value >> 12) & 63];
    out += alphabet[(value >> 6) & 63];
    out += alphabet[value & 63];
  }
  // One byte left over yields two characters, two yield three, with the missing bits zero: "M"
  // becomes "TQ==", or "TQ" unpadded.
  if (i < bytes.size()) {
    unsigned value = byte(i) << 16;
    const bool two = i + 1 < bytes.size();
    if (two) value |= byte(i + 1) << 8;
    out += alphabet[(value >> 18) & 63];
    out += alphabet[(value >> 12) & 63];
    if (two) out += alphabet[(value >> 6) & 63];
    if (pad) out.append(two ? 1 : 2, '=');
  }
  return out;
}

}  // namespace

std::string hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    out.push_back(kLowerHex[byte >> 4]);
    out.push_back(kLowerHex[byte & 15]);
  }
  return out;
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

std::string base64(std::string_view bytes) { return base64With(bytes, kBase64, true); }

std::string base64Url(std::string_view bytes) { return base64With(bytes, kBase64Url, false); }

// Works byte by byte, so a UTF-8 "é" (C3 A9) becomes "%C3%A9".
std::string percentEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 15]);
    }
  }
  return out;
}

std::string randomBytes(std::size_t n) {
  std::string out(n, '\0');
  // Only a return of 1 means the buffer was filled; for n of 0 the generator is not asked.
  if (n != 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("the system random source failed");
  }
  return out;
}

std::string randomHexToken(std::size_t n) { return hex(randomBytes(n)); }

}  // namespace varlune::encoding
