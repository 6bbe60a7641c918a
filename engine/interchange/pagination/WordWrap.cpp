#include "engine/interchange/pagination/WordWrap.hpp"

#include "engine/interchange/text/Unicode.hpp"

namespace varlune::interchange {
namespace {

void wrapPiece(std::string_view piece, std::size_t width, std::vector<std::string>& lines) {
  const std::vector<std::string> words = text::splitWords(piece);
  if (words.empty()) {
    lines.emplace_back();
    return;
  }
  std::string line;
  std::size_t lineLength = 0;
  for (const std::string& word : words) {
    const std::size_t wordLength = text::codePointCount(word);
    if (lineLength == 0) {
      line = word;
      lineLength = wordLength;
    } else if (lineLength + 1 + wordLength <= width) {
      line += ' ';
      line += word;
      lineLength += 1 + wordLength;
    } else {
      lines.push_back(std::move(line));
      line = word;
      lineLength = wordLength;
    }
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrapWords(std::string_view fullText, int width) {
  std::vector<std::string> lines;
  const std::string trimmed = text::trim(fullText);
  if (trimmed.empty()) {
    lines.emplace_back();
    return lines;
  }
  for (const std::string& piece : text::split(trimmed, '\n')) {
    wrapPiece(piece, static_cast<std::size_t>(width > 0 ? width : 1), lines);
  }
  return lines;
}

}  // namespace varlune::interchange
