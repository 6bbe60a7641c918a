#include "engine/analysis/search/SearchableText.hpp"

#include "engine/common/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace varlune::analysis {

SearchableText buildSearchableText(const document::Document& document) {
  SearchableText searchable;
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const auto& block = document.blocks[i];
    if (document::isPageBreak(block)) continue;
    std::string text;
    for (const auto& run : block.runs) text += run.text;  // tabs count as their "\t", line breaks as nothing
    if (!searchable.blocks.empty()) searchable.text.push_back(U'\n');
    SearchBlock entry;
    entry.start = searchable.text.size();
    searchable.text += text::decode(text);
    entry.length = searchable.text.size() - entry.start;
    entry.type = document::isOutline(block) ? std::string("outline") : block.scriptType;
    entry.text = std::move(text);
    entry.nodeIndex = i;
    searchable.blocks.push_back(std::move(entry));
  }
  searchable.folded = text::foldCase(searchable.text);
  return searchable;
}

namespace {

// Collects block texts while the JSON is read. Each open object gathers the "text" values of itself and its
// descendants in document order; when it closes, a block type makes it a block, and its text passes on to the
// object around it. The keys of a node may come in any order, so the decision waits for the end of the object.
class BlockCollector final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit BlockCollector(SearchableText& out) : out_(out) {}

  bool start_object(std::size_t) override {
    std::size_t index = 0;
    if (!frames_.empty()) {
      Frame& parent = frames_.back();
      if (parent.inChildren && parent.arrayDepth == 1) index = parent.childCount++;
    }
    frames_.emplace_back();
    frames_.back().indexInParent = index;
    return true;
  }
  bool end_object() override {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.type == "script-paragraph" || frame.type == "paragraph" || frame.type == "outline") {
      if (!out_.blocks.empty()) out_.text.push_back(U'\n');
      SearchBlock block;
      block.start = out_.text.size();
      out_.text += text::decode(frame.text);
      block.length = out_.text.size() - block.start;
      block.type = frame.type == "outline" ? std::string("outline") : std::move(frame.scriptType);
      block.text = std::move(frame.text);
      block.nodeIndex = frame.indexInParent;
      out_.blocks.push_back(std::move(block));
    } else if (!frames_.empty()) {
      frames_.back().text += frame.text;
    }
    return true;
  }
  bool start_array(std::size_t) override {
    if (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.arrayDepth++ == 0) frame.inChildren = frame.key == "children";
    }
    return true;
  }
  bool end_array() override {
    if (!frames_.empty() && --frames_.back().arrayDepth == 0) frames_.back().inChildren = false;
    return true;
  }
  bool key(string_t& name) override {
    if (!frames_.empty()) frames_.back().key = name;
    return true;
  }
  bool string(string_t& value) override {
    if (frames_.empty() || frames_.back().arrayDepth != 0) return true;
    Frame& frame = frames_.back();
    if (frame.key == "text") {
      frame.text += value;
    } else if (frame.key == "type") {
      frame.type = value;
    } else if (frame.key == "scriptType") {
      frame.scriptType = value;
    }
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    std::string key;
    std::string type;
    std::string scriptType;
    std::string text;
    int arrayDepth = 0;
    bool inChildren = false;
    std::size_t childCount = 0;
    std::size_t indexInParent = 0;
  };

  SearchableText& out_;
  std::vector<Frame> frames_;
};

}  // namespace

std::optional<SearchableText> buildSearchableText(std::string_view storedDocument) {
  SearchableText searchable;
  BlockCollector collector(searchable);
  if (!nlohmann::json::sax_parse(storedDocument, &collector)) return std::nullopt;
  searchable.folded = text::foldCase(searchable.text);
  return searchable;
}

std::size_t blockAt(const SearchableText& searchable, std::size_t position) {
  // Blocks are sorted by start; the first whose end (start + length) is at or after the position.
  auto found = std::lower_bound(searchable.blocks.begin(), searchable.blocks.end(), position,
                                [](const SearchBlock& block, std::size_t p) { return block.start + block.length < p; });
  if (found == searchable.blocks.end()) return searchable.blocks.empty() ? 0 : searchable.blocks.size() - 1;
  return static_cast<std::size_t>(found - searchable.blocks.begin());
}

const std::string* headingAtOrBefore(const SearchableText& searchable, std::size_t blockIndex) {
  for (std::size_t i = std::min(blockIndex + 1, searchable.blocks.size()); i-- > 0;) {
    // A heading without text opens no scene, so it names none either.
    const SearchBlock& block = searchable.blocks[i];
    if (block.type == "heading" && !text::isBlank(block.text)) return &block.text;
  }
  return nullptr;
}

}  // namespace varlune::analysis
