/*
 * Text is walked here one code point at a time through next, which trimming, word splitting,
 * truncation and decodeAt all build on. That decoder trusts its input, so bytes from outside go
 * through sanitizeUtf8 first, and positions passed in must lie on the first byte of a code point.
 * Slices are cut from the original bytes at those positions, so kept text is never re-encoded.
 * Only toUpper leaves UTF-8, passing through ICU's UTF-16 string and back.
 */
#include "engine/interchange/text/Unicode.hpp"

#include "engine/common/Utf8.hpp"

#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <cctype>

namespace varlune::interchange::text {
namespace {

// Decodes one code point at position i of UTF-8 text and moves i past it. A sequence cut short by the end of the
// text decodes as U+FFFD of one byte, so a caller never reads past the end.
char32_t next(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The lead byte is read before any length check, so i must be below s.size().
  const unsigned char lead = byte(i);
  // The lead byte alone sets the length and continuation bytes are not verified, which is why the
  // text must already be valid: 0xC3 gives 2, 0xE4 gives 3, 0xF0 gives 4.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > s.size()) {
    i += 1;
    return 0xFFFD;
  }
  char32_t cp = 0;
  switch (length) {
    case 1: cp = lead; break;
    // For C3 89 this is (0x03 << 6) | 0x09 = 0xC9, the letter É.
    case 2: cp = ((lead & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu); break;
    case 3: cp = ((lead & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu); break;
    default:
      cp = ((lead & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
           (byte(i + 3) & 0x3Fu);
  }
  i += length;
  return cp;
}

// Byte ranges of the first and last non-white-space code points.
std::string_view trimView(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  std::size_t i = 0;
  bool seen = false;
  while (i < s.size()) {
    const std::size_t at = i;
    const char32_t cp = next(s, i);
    if (!isWhiteSpace(cp)) {
      if (!seen) begin = at;
      seen = true;
      // The end moves past each non-white code point, so inner spaces stay and trailing ones drop
      // out: " a b " gives begin 1 and end 4, hence "a b".
      end = i;
    }
  }
  if (!seen) return {};
  return s.substr(begin, end - begin);
}

}  // namespace

std::string sanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < bytes.size()) {
    const std::size_t length = utf8::validSequenceLength(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Stepping a single byte lets a valid sequence right after a bad byte still be found; each
      // rejected byte yields its own U+FFFD.
      i += 1;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  std::size_t after = i;
  const char32_t cp = next(text, after);
  length = after - i;
  return cp;
}

std::size_t whiteSpaceLengthAt(std::string_view text, std::size_t i) {
  std::size_t length = 0;
  return isWhiteSpace(decodeAt(text, i, length)) ? length : 0;
}

bool isWhiteSpace(char32_t c) { return utf8::isScriptWhiteSpace(c); }

std::string trim(std::string_view text) { return std::string(trimView(text)); }

bool isBlank(std::string_view text) { return trimView(text).empty(); }

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    if (isWhiteSpace(next(text, i))) {
      // A moved-from string has an unspecified value, so the clear below is needed before the next
      // word is gathered.
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(at, i - at));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // The remainder is added even when empty, so empty text gives one empty piece and "a\n"
      // split at '\n' gives "a" and "".
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, leaving one count per lead byte:
    // E4 BD A0 counts as 1.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) count++;
  }
  return count;
}

std::string toUpper(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result the same on every machine; under a Turkish locale "i" would
  // become a dotted capital.
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string truncateUtf16(std::string_view text, std::size_t maxUnits, bool& truncated) {
  truncated = false;
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t after = i;
    const char32_t cp = next(text, after);
    // Code points from U+10000 up take a surrogate pair in UTF-16. With maxUnits 2, "a" followed
    // by such a character stops at 1 + 2 > 2 and returns "a".
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (units + width > maxUnits) {
      truncated = true;
      return std::string(text.substr(0, i));
    }
    units += width;
    i = after;
  }
  return std::string(text);
}

bool endsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first, since the unsigned subtraction would wrap around for a suffix
  // longer than the text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t k = 0; k < suffix.size(); k++) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 0x7F are cast
    // to unsigned char first.
    if (std::tolower(static_cast<unsigned char>(tail[k])) != std::tolower(static_cast<unsigned char>(suffix[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace varlune::interchange::text
