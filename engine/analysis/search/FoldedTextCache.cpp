#include "engine/analysis/search/FoldedTextCache.hpp"

#include "engine/analysis/search/SearchableText.hpp"
#include "engine/common/Text.hpp"

namespace varlune::analysis {

FoldedTextCache::FoldedTextCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

std::shared_ptr<const std::string> FoldedTextCache::foldedText(const SearchScript& script,
                                                               const std::function<Result<std::string>()>& load) {
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(script.id);
    if (found != entries_.end() && found->second.isCompressed == script.isCompressed &&
        found->second.stored == script.content) {
      return found->second.folded;
    }
  }
  // Read outside the lock: two searches may both read one script, and the second simply replaces the first.
  const Result<std::string> content = load();
  if (!content) return nullptr;
  std::optional<std::string> folded = foldedSearchableText(*content);
  if (!folded) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(*folded));

  std::lock_guard lock(mutex_);
  if (const auto old = entries_.find(script.id); old != entries_.end()) {
    bytes_ -= old->second.stored.size() + old->second.folded->size();
    entries_.erase(old);
  }
  const std::size_t added = script.content.size() + shared->size();
  if (bytes_ + added > maxBytes_) {  // a library larger than the bound: start over rather than grow
    entries_.clear();
    bytes_ = 0;
  }
  if (added <= maxBytes_) {
    entries_.emplace(script.id, Entry{script.content, script.isCompressed, shared});
    bytes_ += added;
  }
  return shared;
}

std::size_t FoldedTextCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void FoldedTextCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  bytes_ = 0;
}

std::optional<std::string> foldedSearchableText(std::string_view storedDocument) {
  const std::optional<SearchableText> searchable = buildSearchableText(storedDocument);
  if (!searchable) return std::nullopt;
  return text::encode(searchable->folded);
}

}  // namespace varlune::analysis
