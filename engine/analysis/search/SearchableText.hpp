// What search looks through in a script: every paragraph (script, outline or plain) as one block, in document
// order, joined with one line feed between blocks, so a query can match across the end of a paragraph. Texts are
// kept as code points beside a lower-cased copy of the same length, so a position found in the copy is the position
// in the text as written.
#pragma once

#include "engine/document/Node.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace varlune::analysis {

struct SearchBlock {
  std::size_t start = 0;      // offset of the block in the joined text (code points)
  std::size_t length = 0;     // its length (code points)
  std::string type;           // scriptType, or "outline"
  std::string text;           // UTF-8, as written
  std::size_t nodeIndex = 0;  // position among the root's children (page breaks included)
};

struct SearchableText {
  std::vector<SearchBlock> blocks;
  std::u32string text;    // the blocks joined with "\n"
  std::u32string folded;  // the same, lower-cased code point by code point
};

SearchableText buildSearchableText(const document::Document& document);
// The same straight from a stored document text, without building the tree: one pass over the JSON that keeps only
// the block texts. Search reads hundreds of long scripts this way; the tree is read only for the few with hits.
// Nothing when the text is not valid JSON.
std::optional<SearchableText> buildSearchableText(std::string_view storedDocument);

// Index of the block holding a position of the joined text: the first block whose end is at or after it (a match
// that starts on the line feed after a block belongs to that block).
std::size_t blockAt(const SearchableText& searchable, std::size_t position);

// The text of the nearest heading with text at or before a block, or nothing.
const std::string* headingAtOrBefore(const SearchableText& searchable, std::size_t blockIndex);

}  // namespace varlune::analysis
