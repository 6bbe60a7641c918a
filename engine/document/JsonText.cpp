/*
 * Writes strings and integers as JSON text by appending to a buffer the caller owns. The string
 * writer walks the input once, copies untouched stretches in bulk and interrupts them only for
 * bytes that need an escape or a replacement.
 */
#include "engine/document/JsonText.hpp"

#include "engine/common/Utf8.hpp"

#include <charconv>

namespace varlune::document {

namespace {

constexpr char HEX[] = "0123456789abcdef";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// A three-byte WTF-8 sequence for a UTF-16 surrogate (U+D800 to U+DFFF), which UTF-8 does not allow.
bool isSurrogate(std::string_view text, std::size_t i) {
  // The second byte's mask admits 0xA0 to 0xBF, which is what separates U+D800 to U+DFFF from the
  // valid characters that also start with 0xED.
  return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
         (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0 && (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t runStart = 0;  // start of the bytes not yet copied
  // Must run before anything else is appended, and runStart must then move past the replaced
  // bytes, or text would be lost or doubled.
  auto flush = [&](std::size_t upTo) { out.append(text.data() + runStart, upTo - runStart); };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t length = utf8::validSequenceLength(text, i);
      if (length != 0) {
        i += length;
        continue;
      }
      flush(i);
      if (isSurrogate(text, i)) {
        // A lone surrogate that the reader kept from a "\udxxx" escape: written back as JSON.stringify does.
        const char32_t unit = 0xD000 | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                              (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(unit >> shift) & 0xF];
        i += 3;
        runStart = i;
        continue;
      }
      // One U+FFFD for each bad byte; scanning resumes at the very next byte.
      out += REPLACEMENT;
      runStart = ++i;
      continue;
    }
    flush(i);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += HEX[byte >> 4];
        out += HEX[byte & 0xF];
    }
    runStart = ++i;
  }
  flush(text.size());
  out += '"';
}

void appendJsonInteger(std::string& out, long long value) {
  // The longest value, the minimum long long, takes 20 characters; to_chars adds no terminator.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace varlune::document
