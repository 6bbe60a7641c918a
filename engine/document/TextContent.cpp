#include "engine/document/TextContent.hpp"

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

// Decodes the code point at `i` (UTF-8); sets `length` to its byte count. Invalid bytes decode as themselves with
// length 1, which no white space matches.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    length = 1;
    return byte;
  }
  std::size_t count = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (count == 1 || i + count > text.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t value = byte & (0x3F >> (count - 1));
  for (std::size_t k = 1; k < count; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    value = (value << 6) | (next & 0x3F);
  }
  length = count;
  return value;
}

bool isJsWhitespace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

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
