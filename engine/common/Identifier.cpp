/*
 * Builds ids from 16-byte UUID values that are either drawn at random or hashed from a name. Both
 * ways stamp the version and variant bits into the bytes and end in the same formatter. An entity
 * id then keeps just the start of that text behind its prefix.
 */
#include "engine/common/Identifier.hpp"

#include "engine/config/Configuration.hpp"
#include "engine/common/Encoding.hpp"
#include "engine/common/Text.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace varlune {
namespace {

using Bytes = std::array<unsigned char, 16>;

std::string format(const Bytes& b) {
  std::string out = encoding::hex(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  // The positions count the dashes already inserted, so they must stay in ascending order.
  for (std::size_t at : {8, 13, 18, 23}) out.insert(at, 1, '-');
  return out;
}

// Accepts digits of either case. Each pass takes a pair of digits, and the dash positions never
// split a pair; empty or short text fails at the final length check.
Bytes parse(std::string_view text) {
  Bytes out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') throw std::invalid_argument("not a UUID");
      continue;
    }
    const int high = encoding::hexValue(text[i]);
    const int low = i + 1 < text.size() ? encoding::hexValue(text[i + 1]) : -1;
    // The test on n stops overlong text before it writes past the 16 bytes.
    if (high < 0 || low < 0 || n >= out.size()) throw std::invalid_argument("not a UUID");
    out[n++] = static_cast<unsigned char>(high * 16 + low);
    ++i;
  }
  if (text.size() != 36 || n != out.size()) throw std::invalid_argument("not a UUID");
  return out;
}

}  // namespace

std::string randomUuid() {
  Bytes b;
  const std::string random = encoding::randomBytes(b.size());
  std::copy(random.begin(), random.end(), b.begin());
  // The high half of byte 6 becomes the version, so 0xAB turns into 0x4B; byte 8 gets the top bits
  // 10, so its first digit is 8, 9, a or b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return format(b);
}

std::string nameBasedUuid(std::string_view namespaceUuid, std::string_view name) {
  const Bytes ns = parse(namespaceUuid);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // The chain stops at the first failing step, and the context is freed either way. The namespace
  // goes in as its 16 bytes, not as text, and before the name; another order would change the ids.
  const bool done = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, ns.data(), ns.size()) == 1 &&
                    EVP_DigestUpdate(context, name.data(), name.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!done || length < 16) throw std::runtime_error("SHA-1 is not available");
  Bytes b;
  std::copy_n(digest.begin(), b.size(), b.begin());
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x50);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return format(b);
}

std::string generateId(std::string_view prefix, std::string_view name, std::string_view scope, bool random) {
  std::string uuid;
  if (random) {
    uuid = randomUuid();
  } else {
    // Scope "p1" and name " Anna " give the key "p1:Anna"; the scope itself is not trimmed.
    std::string key;
    if (!scope.empty()) {
      key.append(scope);
      key.push_back(':');
    }
    key.append(text::trimmed(name));
    uuid = nameBasedUuid(config::ENTITY_NAMESPACE, key);
  }
  std::string id(prefix);
  id.push_back('-');
  // Twelve characters are eight digits, a dash and three digits, which ends before the version
  // digit.
  id.append(uuid, 0, 12);
  return id;
}

std::string randomBase36(std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  out.reserve(n);
  // A rejected byte adds nothing, so the loop runs on the length reached, not on a count of draws.
  // Byte 75 gives 75 % 36 = 3, the digit "3".
  while (out.size() < n) {
    const auto byte = static_cast<unsigned char>(encoding::randomBytes(1)[0]);
    if (byte >= 252) continue;  // 252 = 7 * 36: keeps the choice uniform
    out.push_back(kDigits[byte % 36]);
  }
  return out;
}

}  // namespace varlune
