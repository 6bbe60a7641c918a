#include "engine/analysis/search/HitLocation.hpp"

#include "engine/common/Text.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::analysis {

std::optional<HitSelection> locateHit(const document::Document& document, std::size_t nodeIndex,
                                      std::string_view matchedText) {
  if (nodeIndex >= document.blocks.size() || matchedText.empty()) return std::nullopt;
  const document::Block& block = document.blocks[nodeIndex];
  // The paragraph's text as the editor reads it (line breaks as "\n", tabs as "\t").
  const std::u32string content = text::foldCase(text::decode(document::blockText(block)));
  const std::u32string needle = text::foldCase(text::decode(matchedText));
  const std::size_t found = content.find(needle);
  if (found == std::u32string::npos) return std::nullopt;
  const std::size_t matchStart = text::utf16Length(std::u32string_view(content).substr(0, found));
  const std::size_t matchLength = text::utf16Length(needle);

  // Every run advances the running length by its characters in that text (a line break by its "\n", a tab by its
  // "\t"), so the offsets stay those of the text searched; only text and comment runs can hold the selection.
  std::size_t running = 0;
  for (std::size_t i = 0; i < block.runs.size(); ++i) {
    const document::Run& run = block.runs[i];
    const std::size_t length = text::utf16Length(document::runText(run));
    if (matchStart < running + length) {
      if (!document::isTextRun(run)) return std::nullopt;
      const std::size_t start = matchStart - running;
      return HitSelection{nodeIndex, i, start, std::min(start + matchLength, length)};
    }
    running += length;
  }
  return std::nullopt;
}

}  // namespace varlune::analysis
