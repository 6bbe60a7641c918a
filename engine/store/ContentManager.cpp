/*
 * Turns a script's text into its stored form and back, so that repeated saves and loads skip
 * encoding and decoding. Saving first looks for an unchanged text in the caches, then encodes,
 * fingerprints and caches the result. Loading fingerprints the stored form it is given and decodes
 * only when neither cache can answer. Both caches are keyed by script id and tied together by that
 * fingerprint, so an entry left from an earlier content fails the comparison instead of being
 * returned.
 */
#include "engine/store/ContentManager.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/ContentEncoding.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace varlune::store {
namespace {

constexpr const char* kPrefix = "[Content Manager]";
constexpr std::size_t kMegabyte = 1024 * 1024;

}  // namespace

std::string contentFingerprint(std::string_view stored) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(stored.data(), stored.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available");
  }
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

ContentManager::ContentManager(const Scheduler& clock)
    : clock_(clock),
      compressed_(static_cast<std::size_t>(config::COMPRESSED_CACHE_SIZE_MB) * kMegabyte),
      decompressed_(static_cast<std::size_t>(config::DECOMPRESSED_CACHE_SIZE_MB) * kMegabyte) {}

std::optional<StoredContent> ContentManager::storedFormKept(const std::string& scriptId, std::string_view text) {
  const CacheEntry* decoded = decompressed_.peek(scriptId);
  if (decoded == nullptr || decoded->value != text) return std::nullopt;
  const CacheEntry* stored = compressed_.peek(scriptId);
  // The two caches can belong to different contents: after compressed text A is followed by plain
  // text B, the decoded cache still holds A while the stored cache holds B. Without this
  // comparison, saving A again would return B.
  if (stored == nullptr || stored->source != decoded->source) return std::nullopt;
  StoredContent out;
  out.stored = stored->value;
  out.strategy.isCompressed = out.stored != text;
  out.strategy.originalSize = text.size();
  out.strategy.storedSize = out.stored.size();
  const std::int64_t now = clock_.nowMs();
  compressed_.get(scriptId, stored->source, now);
  decompressed_.get(scriptId, decoded->source, now);
  return out;
}

StoredContent ContentManager::storeContent(const std::string& scriptId, std::string_view text) {
  StoredContent out;
  // An empty text has an empty stored form and leaves the caches alone; loadContent likewise
  // answers an empty stored form without consulting them.
  if (text.empty()) return out;
  if (auto kept = storedFormKept(scriptId, text)) return std::move(*kept);
  out.strategy.originalSize = text.size();
  if (text.size() > static_cast<std::size_t>(config::COMPRESSION_THRESHOLD)) {
    EncodedContent encoded = compressIfBeneficial(text);
    out.stored = std::move(encoded.stored);
    out.strategy.isCompressed = encoded.isCompressed;
    if (encoded.isCompressed) {
      log::info(kPrefix, fmt::format("Compressed content: {} → {} bytes ({:.2f}%)", text.size(), out.stored.size(),
                                     encoded.stats.compressionRatio * 100));
    }
  } else {
    out.stored = std::string(text);
  }
  out.strategy.storedSize = out.stored.size();
  if (out.strategy.storedSize > static_cast<std::size_t>(config::CHUNKING_THRESHOLD)) {
    log::warn(kPrefix, fmt::format("Content size {} bytes exceeds chunking threshold. Consider implementing chunk "
                                   "storage.",
                                   out.strategy.storedSize));
  }
  // The fingerprint covers the stored form, not the text, because that is what loadContent has in
  // hand before any decoding.
  const std::string source = contentFingerprint(out.stored);
  const std::int64_t now = clock_.nowMs();
  compressed_.set(scriptId, out.stored, source, now);
  if (out.strategy.isCompressed) decompressed_.set(scriptId, std::string(text), source, now);
  return out;
}

Result<std::string> ContentManager::loadContent(const std::string& scriptId, std::string_view stored,
                                                bool isCompressed) {
  if (stored.empty()) return std::string();
  const std::string source = contentFingerprint(stored);
  const std::int64_t now = clock_.nowMs();
  if (auto hit = decompressed_.get(scriptId, source, now)) {
    log::debug(kPrefix, "Cache HIT (decompressed): " + scriptId);
    return std::string(*hit);
  }
  // Only for plain content is the stored form also the text; for compressed content this cache
  // would hand back the encoded form.
  if (!isCompressed) {
    if (auto hit = compressed_.get(scriptId, source, now)) {
      log::debug(kPrefix, "Cache HIT (compressed): " + scriptId);
      return std::string(*hit);
    }
  }
  std::string text;
  if (isCompressed) {
    auto decoded = decompressContent(stored);
    // An empty result counts as a failure, since storeContent gives an empty text an empty stored
    // form, which has already been answered above.
    if (!decoded || decoded->text.empty()) {
      return Result<std::string>::failure("Failed to decompress content for script " + scriptId);
    }
    text = std::move(decoded->text);
    log::debug(kPrefix, fmt::format("Decompressed content: {} → {} bytes", stored.size(), text.size()));
  } else {
    text = std::string(stored);
  }
  decompressed_.set(scriptId, text, source, now);
  if (isCompressed) compressed_.set(scriptId, std::string(stored), source, now);
  return text;
}

}  // namespace varlune::store
