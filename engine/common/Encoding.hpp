// Byte encodings every layer uses, written once: hexadecimal, base64 (standard and URL-safe), the percent-encoding
// of a URL component, and random tokens from the system's generator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varlune::encoding {

// Two digits per byte, lower case ("0f3a...").
std::string hex(std::string_view bytes);
// The value of one hexadecimal digit (either case), or -1.
int hexValue(char digit);

// Standard base64 with padding (RFC 4648 section 4).
std::string base64(std::string_view bytes);
// URL-safe base64 without padding (RFC 4648 section 5), as signed tokens carry it.
std::string base64Url(std::string_view bytes);

// A URL component: the unreserved characters (letters, digits, "-", "_", ".", "~") as they are, every other byte as
// "%XX" in upper case.
std::string percentEncode(std::string_view text);

// n bytes from the system's cryptographic generator. Throws std::runtime_error when it fails (nothing safe to do).
std::string randomBytes(std::size_t n);
// n random bytes as hexadecimal (2n characters): access tokens, nonces.
std::string randomHexToken(std::size_t n);

}  // namespace varlune::encoding
