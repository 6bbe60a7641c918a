/*
 * Keeps entries in a list ordered by last use and a map from key to list position, so lookup and
 * reordering need no scan. Entries leave through evict, which keeps list, map and totalSize_ in
 * step. Nothing here locks, so use from several threads needs a lock outside.
 */
#include "engine/store/ContentCache.hpp"

#include "engine/common/Log.hpp"

#include <fmt/format.h>

namespace varlune::store {

void ContentCache::set(const std::string& key, std::string value, std::string source, std::int64_t nowMs) {
  // The old entry goes first, so its size does not count against the new one and replacing it is
  // no eviction.
  remove(key);
  const std::size_t size = value.size();
  if (size > maxSize_) {
    log::warn("", fmt::format("Entry size {} exceeds max cache size {}", size, maxSize_));
  } else {
    // With a limit of 10 and entries of 4 and 5, adding 3 drops the least recently used one.
    while (totalSize_ + size > maxSize_ && !order_.empty()) {
      evict(std::prev(order_.end()));
      ++evictions_;
    }
  }
  order_.push_front(CacheEntry{key, std::move(value), size, nowMs, 1, nowMs, std::move(source)});
  byKey_[key] = order_.begin();
  totalSize_ += size;
}

std::optional<std::string_view> ContentCache::get(const std::string& key, std::string_view source,
                                                  std::int64_t nowMs) {
  const auto found = byKey_.find(key);
  if (found == byKey_.end() || found->second->source != source) {
    ++misses_;
    return std::nullopt;
  }
  ++hits_;
  // splice relinks the node without copying it, so the iterator in byKey_ stays valid.
  order_.splice(order_.begin(), order_, found->second);
  CacheEntry& entry = order_.front();
  entry.accessCount += 1;
  entry.lastAccessed = nowMs;
  // The view points into the entry and dangles once that entry is replaced, removed or evicted.
  return std::string_view(entry.value);
}

void ContentCache::remove(const std::string& key) {
  const auto found = byKey_.find(key);
  if (found != byKey_.end()) evict(found->second);
}

void ContentCache::evict(std::list<CacheEntry>::iterator entry) {
  totalSize_ -= entry->size;
  // The key lives in the list node, so the node must be erased last.
  byKey_.erase(entry->key);
  order_.erase(entry);
}

CacheStats ContentCache::stats() const {
  return CacheStats{order_.size(), totalSize_, maxSize_, hits_, misses_, evictions_};
}

const CacheEntry* ContentCache::peek(const std::string& key) const {
  const auto found = byKey_.find(key);
  return found == byKey_.end() ? nullptr : &*found->second;
}

}  // namespace varlune::store
