#include "engine/analysis/search/FoldedTextCache.hpp"

#include "engine/analysis/search/SearchableText.hpp"
#include "engine/common/Text.hpp"

#include <fmt/format.h>

#include <thread>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace varlune::analysis {
namespace {

// A kept file: the magic line, then "<compressed> <stored size> <fingerprint> <id length> <text length>\n", the
// script id and the folded text.
constexpr std::string_view kMagic = "varlune-folded-text 1\n";

FoldedTextCache::Source sourceOf(const SearchScript& script) {
  return {std::hash<std::string_view>{}(script.content), script.content.size(), script.isCompressed};
}

}  // namespace

FoldedTextCache::FoldedTextCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

void FoldedTextCache::keepOnDisk(std::filesystem::path folder) {
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) folder.clear();  // not writable: memory only
  }
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::shared_ptr<const std::string> FoldedTextCache::foldedText(const SearchScript& script,
                                                               const std::function<Result<std::string>()>& load) {
  const Source source = sourceOf(script);
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(script.id);
    if (found != entries_.end() && found->second.source == source) return found->second.folded;
  }
  // Read outside the lock: two searches may both read one script, and the second simply replaces the first.
  if (auto kept = readKept(script.id, source)) {
    remember(script.id, Entry{source, kept});
    return kept;
  }
  const Result<std::string> content = load();
  if (!content) return nullptr;
  std::optional<std::string> folded = foldedSearchableText(*content);
  if (!folded) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(*folded));
  writeKept(script.id, source, *shared);
  remember(script.id, Entry{source, shared});
  return shared;
}

void FoldedTextCache::remember(const std::string& scriptId, Entry entry) {
  std::lock_guard lock(mutex_);
  if (const auto old = entries_.find(scriptId); old != entries_.end()) {
    bytes_ -= old->second.folded->size();
    entries_.erase(old);
  }
  const std::size_t added = entry.folded->size();
  if (bytes_ + added > maxBytes_) {  // a library larger than the bound: start over rather than grow
    entries_.clear();
    bytes_ = 0;
  }
  if (added <= maxBytes_) {
    entries_.emplace(scriptId, std::move(entry));
    bytes_ += added;
  }
}

std::filesystem::path FoldedTextCache::keptFile(const std::string& scriptId) const {
  // Named by a hash of the id, never by the id itself: an id is outside input and no path of its own.
  return folder_ / fmt::format("{:016x}.folded", std::hash<std::string_view>{}(scriptId));
}

std::shared_ptr<const std::string> FoldedTextCache::readKept(const std::string& scriptId, const Source& source) const {
  std::filesystem::path file;
  {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return nullptr;
    file = keptFile(scriptId);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string magic(kMagic.size(), '\0');
  if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != kMagic) return nullptr;
  std::string header;
  if (!std::getline(in, header)) return nullptr;
  std::istringstream fields(header);
  int compressed = 0;
  Source kept;
  std::size_t idLength = 0;
  std::size_t textLength = 0;
  if (!(fields >> compressed >> kept.storedSize >> kept.fingerprint >> idLength >> textLength)) return nullptr;
  kept.isCompressed = compressed == 1;
  if (!(kept == source) || idLength != scriptId.size() || textLength > maxBytes_) return nullptr;
  std::string id(idLength, '\0');
  if (!in.read(id.data(), static_cast<std::streamsize>(idLength)) || id != scriptId) return nullptr;
  auto text = std::make_shared<std::string>(textLength, '\0');
  if (!in.read(text->data(), static_cast<std::streamsize>(textLength)) || in.peek() != std::char_traits<char>::eof()) {
    return nullptr;  // torn or grown: not this text
  }
  return text;
}

void FoldedTextCache::writeKept(const std::string& scriptId, const Source& source, const std::string& folded) const {
  std::filesystem::path file;
  {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    file = keptFile(scriptId);
  }
  // Written beside and renamed into place, so a reader sees the old file or the new one, never half of one.
  const std::filesystem::path partial = file.string() + fmt::format(".{:x}.partial", std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << kMagic
        << fmt::format("{} {} {} {} {}\n", source.isCompressed ? 1 : 0, source.storedSize, source.fingerprint,
                       scriptId.size(), folded.size())
        << scriptId << folded;
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  if (error) std::filesystem::remove(partial, error);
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
