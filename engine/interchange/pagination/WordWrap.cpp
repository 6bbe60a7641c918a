/*
 * Breaks text into lines by counting columns. The whole text is trimmed and split at line feeds,
 * each piece is filled greedily with its words, and a word wider than a line is cut at the margin.
 */
#include "engine/interchange/pagination/WordWrap.hpp"

#include "engine/common/Text.hpp"

namespace varlune::interchange {
namespace {

void wrapPiece(std::string_view piece, std::size_t width, std::vector<std::string>& lines) {
  const std::vector<std::string_view> words = text::words(piece);
  if (words.empty()) {
    // A blank piece still takes a line, so "a", two line feeds and "b" make three lines.
    lines.emplace_back();
    return;
  }
  std::string line;
  std::size_t lineColumns = 0;
  bool open = false;  // the current line holds a word
  for (const std::string_view word : words) {
    const std::size_t wordColumns = text::columnCount(word);
    // The 1 is the joining space: at width 10, a line of 4 columns takes a word of 5 but not one
    // of 6.
    if (open && lineColumns + 1 + wordColumns <= width) {
      line += ' ';
      line += word;
      lineColumns += 1 + wordColumns;
      continue;
    }
    if (open) lines.push_back(std::move(line));
    if (wordColumns <= width) {
      line = std::string(word);
      lineColumns = wordColumns;
    } else {
      // Too wide for any line: whole pieces of it fill lines, the rest opens the next.
      const std::vector<std::string_view> pieces = breakAtMargin(word, width);
      for (std::size_t k = 0; k + 1 < pieces.size(); k++) lines.emplace_back(pieces[k]);
      // The last piece stays open for more words: at width 5, "abcdefgh i" gives "abcde" and "fgh
      // i".
      line = std::string(pieces.back());
      lineColumns = text::columnCount(line);
    }
    open = true;
  }
  lines.push_back(std::move(line));
}

}  // namespace

// The pieces are views into the text, which must outlive them.
std::vector<std::string_view> breakAtMargin(std::string_view text, std::size_t width) {
  std::vector<std::string_view> pieces;
  if (width == 0) width = 1;
  std::size_t start = 0;
  std::size_t columns = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = 0;
    const std::size_t characterColumns = static_cast<std::size_t>(text::columnWidth(text::decodeAt(text, pos, length)));
    // Without the test for columns above zero, a wide character at width 1 would push an empty
    // piece before itself.
    if (columns > 0 && columns + characterColumns > width) {
      pieces.push_back(text.substr(start, pos - start));
      start = pos;
      columns = 0;
    }
    columns += characterColumns;
    pos += length;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string> wrapWords(std::string_view fullText, int width) {
  std::vector<std::string> lines;
  const std::string_view trimmed = text::trimmed(fullText);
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
