#include "engine/interchange/fountain/LineReader.hpp"

#include "engine/document/NodeFactory.hpp"
#include "engine/interchange/fountain/EmphasisParser.hpp"
#include "engine/interchange/fountain/FountainLines.hpp"
#include "engine/common/Text.hpp"

#include <string>
#include <vector>

namespace varlune::interchange::fountain {
namespace {

// Only the first lines of a file may hold the title block.
constexpr std::size_t kTitleBlockLines = 20;

std::string withoutLeading(std::string_view trimmed, char mark) {
  if (!trimmed.empty() && trimmed.front() == mark) return text::trim(trimmed.substr(1));
  return std::string(trimmed);
}

// The text inside ">...<": the line without its first and last character.
std::string centeredText(std::string_view trimmed) {
  return text::trim(trimmed.substr(1, trimmed.size() - 2));
}

bool isParenthetical(std::string_view trimmed) {
  return text::startsWith(trimmed, "(") && text::endsWith(trimmed, ")");
}

class Reader {
 public:
  // At most a paragraph a line: reserving that once spares the blocks being moved (and fresh pages touched) each
  // time the list would grow.
  explicit Reader(std::vector<std::string_view> lines) : lines_(std::move(lines)) { document_.blocks.reserve(lines_.size()); }

  document::Document read() {
    std::size_t i = 0;
    while (i < lines_.size()) i = readFrom(i);
    return std::move(document_);
  }

 private:
  // Judges the line at i (first matching rule wins) and returns the number of the next line to judge.
  std::size_t readFrom(std::size_t i) {
    const std::string_view line = lines_[i];
    if (line.empty()) return i + 1;
    if (i < kTitleBlockLines && isKeyLine(line)) {
      add(document::element::ACTION, line);
      std::size_t k = i + 1;
      while (k < lines_.size() && !lines_[k].empty() && !isKeyLine(lines_[k]) && !isHeadingLine(lines_[k])) {
        add(document::element::ACTION, lines_[k]);
        k++;
      }
      return k;
    }
    if (line.find("[[") != std::string::npos || line.find("/*") != std::string::npos) return i + 1;
    if (isHeadingLine(line)) {
      add(document::element::HEADING, withoutLeading(line, '.'));
      return i + 1;
    }
    if (isCenteredLine(line)) {
      add(document::element::ACTION, centeredText(line));
      return i + 1;
    }
    if (isTransitionLine(line)) {
      add(document::element::TRANSITION, withoutLeading(line, '>'));
      return i + 1;
    }
    if (isCueLine(lines_, i)) {
      add(document::element::CHARACTER, withoutLeading(line, '@'));
      std::size_t k = i + 1;
      while (k < lines_.size() && !lines_[k].empty() && !isHeadingLine(lines_[k]) && !isCueLine(lines_, k)) {
        add(isParenthetical(lines_[k]) ? document::element::PARENTHETICAL : document::element::DIALOGUE, lines_[k]);
        k++;
      }
      return k;
    }
    add(document::element::ACTION, line);
    return i + 1;
  }

  void add(std::string_view scriptType, std::string_view content) {
    document::Block block = document::makeScriptParagraph(scriptType);
    block.runs = parseEmphasis(content);
    document::syncTextFormat(block);
    document_.blocks.push_back(std::move(block));
  }

  std::vector<std::string_view> lines_;  // trimmed, into the text being read
  document::Document document_;
};

}  // namespace

document::Document readFountainLines(std::string_view bytes) {
  const std::string content = text::sanitizeUtf8(bytes);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = content.find('\n', start);
    lines.push_back(text::trimmed(std::string_view(content).substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Reader(std::move(lines)).read();
}

}  // namespace varlune::interchange::fountain
