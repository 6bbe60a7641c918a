// Stores and loads script contents through the content encoding, keeping two caches by script id: the stored forms
// (compressed cache) and the decoded texts (decompressed cache). A cached text is only ever returned for the stored
// content it was made from.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/ContentCache.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varlune::store {

struct StorageStrategy {
  bool isCompressed = false;
  bool isChunked = false;  // contents are never split
  std::size_t originalSize = 0;
  std::size_t storedSize = 0;
};

struct StoredContent {
  std::string stored;
  StorageStrategy strategy;
};

class ContentManager {
 public:
  explicit ContentManager(const Scheduler& clock);

  // Chooses the stored form of a script's content and refreshes the caches. Never fails. A text equal to the one
  // last stored or read for the script keeps that stored form (it decodes to the text) without encoding or
  // fingerprinting it again: a save that changed nothing costs a comparison.
  StoredContent storeContent(const std::string& scriptId, std::string_view text);
  // The plain text of a script's stored content; fails with "Failed to decompress content for script {id}" when a
  // compressed text cannot be decoded.
  Result<std::string> loadContent(const std::string& scriptId, std::string_view stored, bool isCompressed);

  const ContentCache& compressedCache() const { return compressed_; }
  const ContentCache& decompressedCache() const { return decompressed_; }

 private:
  std::optional<StoredContent> storedFormKept(const std::string& scriptId, std::string_view text);

  const Scheduler& clock_;
  ContentCache compressed_;
  ContentCache decompressed_;
};

// The fingerprint by which cache entries are tied to a stored content (SHA-1 of the stored text).
std::string contentFingerprint(std::string_view stored);

}  // namespace varlune::store
