#include "engine/document/TextContent.hpp"

#include "engine/common/Utf8.hpp"

namespace varlune::document {

std::string_view runText(const Run& run) {
  if (run.type == RunType::Linebreak) return "\n";
  return run.text;
}

std::string blockText(const Block& block) {
  std::string text;
  for (const Run& run : block.runs) text += runText(run);
  return text;
}

namespace {

char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  std::size_t after = i;
  const char32_t c = utf8::decodeCodePoint(text, after);
  length = after - i;
  return c;
}

bool isJsWhitespace(char32_t c) { return utf8::isScriptWhiteSpace(c); }

}  // namespace

std::string_view trimWhitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!isJsWhitespace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = begin;  // one past the last character that is not white space
  for (std::size_t i = begin; i < text.size();) {
    std::size_t length = 0;
    const bool space = isJsWhitespace(decodeAt(text, i, length));
    i += length;
    if (!space) end = i;
  }
  return text.substr(begin, end - begin);
}

bool isSceneHeading(const Block& block) {
  if (!hasScriptType(block, element::HEADING)) return false;
  for (const Run& run : block.runs) {
    if (!trimWhitespace(runText(run)).empty()) return true;
  }
  return false;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const char32_t c = decodeAt(text, i, length);
    units += c >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace varlune::document
