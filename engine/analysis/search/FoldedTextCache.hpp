// The searchable text of every script, kept ready between searches: the blocks' text joined and lower-cased, as
// UTF-8, tied to the exact stored content it was read from. A search asks for it with the stored content it has
// just read; while that content is unchanged the text is answered from memory, so a query over a large library
// neither decodes nor parses a script that holds no hit. A changed content replaces the entry on its next use.
// The engine owns one (AppServices), shared by every search, and it holds at most a bounded amount of text.
//
// Kept on disk as well (keepOnDisk), each text is written once, beside a fingerprint of the stored content it came
// from, so that the first search after a start reads the texts instead of decoding and folding every script again.
// A file whose fingerprint, size or script id does not match is ignored (and replaced on the next write); a torn or
// foreign file is never taken for a text.
#pragma once

#include "engine/analysis/search/SearchSource.hpp"

#include <cstddef>
#include <filesystem>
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

  // Also keeps the texts in folder (created when missing); an empty path keeps them in memory only.
  void keepOnDisk(std::filesystem::path folder);

  std::size_t size() const;
  // Forgets the texts held in memory (those on disk stay).
  void clear();

  // What identifies the stored content a text was read from.
  struct Source {
    std::size_t fingerprint = 0;
    std::size_t storedSize = 0;
    bool isCompressed = false;
    bool operator==(const Source&) const = default;
  };

 private:
  struct Entry {
    Source source;
    std::shared_ptr<const std::string> folded;
  };

  void remember(const std::string& scriptId, Entry entry);
  std::shared_ptr<const std::string> readKept(const std::string& scriptId, const Source& source) const;
  void writeKept(const std::string& scriptId, const Source& source, const std::string& folded) const;
  std::filesystem::path keptFile(const std::string& scriptId) const;

  mutable std::mutex mutex_;
  std::size_t maxBytes_;
  std::filesystem::path folder_;  // empty: memory only
  std::size_t bytes_ = 0;
  std::unordered_map<std::string, Entry> entries_;  // by script id
};

// How much folded text the engine keeps (the composition root owns the engine's cache).
inline constexpr std::size_t kFoldedTextBytes = std::size_t{256} << 20;

// The folded searchable text of a stored document (the blocks joined with line feeds, lower-cased code point by
// code point); nothing when it is not a readable document.
std::optional<std::string> foldedSearchableText(std::string_view storedDocument);

}  // namespace varlune::analysis
