// The searchable text of every script, kept ready between searches: the blocks' text joined and lower-cased, as
// UTF-8, tied to the exact stored content it was read from. A search asks for it with the stored content it has
// just read; while that content is unchanged the text is answered from memory, so a query over a large library
// neither decodes nor parses a script that holds no hit. A changed content replaces the entry on its next use.
// The engine owns one (AppServices), shared by every search, and it holds at most a bounded amount of text.
#pragma once

#include "engine/analysis/search/SearchSource.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varlune::analysis {

class FoldedTextCache {
 public:
  explicit FoldedTextCache(std::size_t maxBytes);

  // The folded text of a script, read through load (the plain document text) when the cache has none for this
  // stored content; nothing when load fails or the document cannot be read (not kept, so a later search tries
  // again).
  std::shared_ptr<const std::string> foldedText(const SearchScript& script,
                                                const std::function<Result<std::string>()>& load);

  std::size_t size() const;
  void clear();

 private:
  struct Entry {
    std::string stored;  // the stored content the text was read from
    bool isCompressed = false;
    std::shared_ptr<const std::string> folded;
  };

  mutable std::mutex mutex_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::unordered_map<std::string, Entry> entries_;  // by script id
};

// How much folded text the engine keeps (the composition root owns the engine's cache).
inline constexpr std::size_t kFoldedTextBytes = std::size_t{256} << 20;

// The folded searchable text of a stored document (the blocks joined with line feeds, lower-cased code point by
// code point); nothing when it is not a readable document.
std::optional<std::string> foldedSearchableText(std::string_view storedDocument);

}  // namespace varlune::analysis
