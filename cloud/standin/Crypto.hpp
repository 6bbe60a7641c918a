// The stand-in's few cryptographic needs: password hashes (argon2id through libsodium), random tokens, SHA-256
// digests of refresh tokens, HMAC-SHA256 and base64url for signed access tokens.
#pragma once

#include <string>
#include <string_view>

namespace varlune::cloud::crypto {

// Must succeed once before any other call (libsodium's own set-up).
bool initialise();

// An argon2id hash in libsodium's self-describing text form (salt and limits included).
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view password, const std::string& storedHash);
// Spends the same effort as a verification, so that an unknown email takes as long as a wrong password.
void verifyAgainstNothing(std::string_view password);

std::string randomToken(std::size_t bytes);  // base64url, no padding
std::string sha256Hex(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes
bool equalInConstantTime(std::string_view a, std::string_view b);

std::string base64UrlEncode(std::string_view data);
bool base64UrlDecode(std::string_view text, std::string& out);

}  // namespace varlune::cloud::crypto
