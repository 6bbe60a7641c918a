// A least-recently-used cache of texts keyed by script id, bounded by the total UTF-8 size of its entries. Each
// entry remembers a fingerprint of the stored content it was made from, so a content replaced by another path
// (replication, backup import) is never answered from the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varlune::store {

struct CacheEntry {
  std::string key;
  std::string value;
  std::size_t size = 0;
  std::int64_t timestamp = 0;
  std::size_t accessCount = 1;
  std::int64_t lastAccessed = 0;
  std::string source;  // fingerprint of the stored content the value belongs to
};

struct CacheStats {
  std::size_t entries = 0;
  std::size_t totalSize = 0;
  std::size_t maxSize = 0;
  std::size_t hits = 0;
  std::size_t misses = 0;
  std::size_t evictions = 0;
};

class ContentCache {
 public:
  explicit ContentCache(std::size_t maxSizeBytes) : maxSize_(maxSizeBytes) {}

  // Replaces any entry under key. An entry larger than the capacity is logged and kept without evicting anything;
  // otherwise the least recently used entries make room.
  void set(const std::string& key, std::string value, std::string source, std::int64_t nowMs);
  // The value under key if it was made from the given source; a hit refreshes the entry's place and counters.
  std::optional<std::string_view> get(const std::string& key, std::string_view source, std::int64_t nowMs);
  void remove(const std::string& key);

  CacheStats stats() const;
  const CacheEntry* peek(const std::string& key) const;

 private:
  void evict(std::list<CacheEntry>::iterator entry);

  std::size_t maxSize_;
  std::size_t totalSize_ = 0;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
  std::size_t evictions_ = 0;
  std::list<CacheEntry> order_;  // most recently used first
  std::unordered_map<std::string, std::list<CacheEntry>::iterator> byKey_;
};

}  // namespace varlune::store
