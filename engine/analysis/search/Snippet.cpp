/*
 * Cuts a window of code points around a match, clamped to the text, and encodes it as UTF-8 with
 * dots on each shortened side.
 */
#include "engine/analysis/search/Snippet.hpp"

#include "engine/common/Text.hpp"

#include <algorithm>

namespace varlune::analysis {

std::string snippet(std::u32string_view text, std::size_t position, std::size_t length, std::size_t context) {
  // Offsets are unsigned: position 3 with context 10 must clamp to 0, not wrap round.
  const std::size_t start = position > context ? position - context : 0;
  const std::size_t end = std::min(text.size(), position + length + context);
  std::string out;
  if (start > 0) out += "...";
  out += text::encode(text.substr(start, end > start ? end - start : 0));
  if (end < text.size()) out += "...";
  return out;
}

}  // namespace varlune::analysis
