/*
 * Wraps libsodium and OpenSSL for password hashing, random tokens, digests and signatures, plus
 * base64url text for raw bytes. Start-up goes through initialise(), which sets up libsodium and
 * computes the one hash that later password checks without an account share. Raw results travel in
 * std::string, so they may hold zero bytes and their length comes from size().
 */
#include "cloud/standin/Crypto.hpp"
#include "engine/common/Encoding.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <array>
#include <mutex>
#include <vector>

namespace varlune::cloud::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Built once, on the first call, and shared by all threads. initialise() makes that call so that
// no sign-in has to pay for the extra hashing.
const std::string& dummyHash() {
  static const std::string hash = hashPassword("not a password of anyone");
  return hash;
}

}  // namespace

bool initialise() {
  // A repeated sodium_init() returns 1, so a negative value alone means failure.
  if (sodium_init() < 0) {
    return false;
  }
  (void)dummyHash();
  return true;
}

std::string hashPassword(std::string_view password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return {};  // out of memory; the caller refuses the request
  }
  // The text ends at its first zero byte, so the padding of the fixed-size buffer is dropped.
  return std::string(out.data());
}

bool verifyPassword(std::string_view password, const std::string& storedHash) {
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

void verifyAgainstNothing(std::string_view password) { (void)verifyPassword(password, dummyHash()); }

std::string randomToken(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  return encoding::hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest.data(), &length);
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // sodium_memcmp reads the same number of bytes from both sides, so the lengths have to match
  // first.
  if (a.size() != b.size()) {
    return false;
  }
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(std::string_view data) { return encoding::base64Url(data); }

// Collects six bits per character and emits a byte once eight are there. "TWE" gives 19, 22 and 4:
// after "W" 12 bits yield "M" and leave 4, after "E" 10 bits yield "a" and leave 2. Padding signs
// are refused like any other foreign character, and out then keeps the bytes decoded so far.
bool base64UrlDecode(std::string_view text, std::string& out) {
  out.clear();
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int digit;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    else if (c >= '0' && c <= '9') digit = c - '0' + 52;
    else if (c == '-') digit = 62;
    else if (c == '_') digit = 63;
    else return false;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return bits < 6;  // a single leftover character cannot come from whole bytes
}

}  // namespace varlune::cloud::crypto
