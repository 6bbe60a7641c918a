/*
 * Walks UTF-8 text with a byte position that next() decodes at and moves on, so bad bytes come
 * back as U+FFFD and the loops still end. The decoder reads the byte at that position before any
 * check, so a position must be below the text's size when it is passed in. White space is decided
 * in one place, isWhiteSpace, which trimming, blank tests and word splitting share. ICU supplies
 * the case and width data, after shortcuts for plain ASCII. No state is kept between calls, but
 * functions returning a string_view point into the caller's text, which must outlive the result.
 */
#include "engine/common/Text.hpp"

#include "engine/common/Utf8.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace varlune::text {
namespace {

char32_t next(std::string_view s, std::size_t& pos) { return utf8::decodeCodePoint(s, pos); }

bool isAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Code points up to U+FFFF take one UTF-16 unit; from U+10000 on they need a surrogate pair.
std::size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

bool isAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool isWhiteSpace(char32_t c) { return utf8::isScriptWhiteSpace(c); }

// Narrower than isWhiteSpace: vertical tab (0x0B) and form feed (0x0C) are white space but do not
// end a line.
bool isLineTerminator(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

std::u32string decode(std::string_view utf8) {
  std::u32string out;
  // A text never has more code points than bytes, so this one reservation is enough.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out.push_back(next(utf8, pos));
  return out;
}

void appendCodePoint(std::string& out, char32_t c) { utf8::appendCodePoint(out, c); }

std::string encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t c : codePoints) appendCodePoint(out, c);
  return out;
}

// The length is how far next() moved, so a malformed byte reports U+FFFD with length 1. i must lie
// inside the text.
char32_t decodeAt(std::string_view utf8, std::size_t i, std::size_t& length) {
  std::size_t after = i;
  const char32_t c = next(utf8, after);
  length = after - i;
  return c;
}

std::size_t whiteSpaceLengthAt(std::string_view utf8, std::size_t i) {
  std::size_t length = 0;
  return isWhiteSpace(decodeAt(utf8, i, length)) ? length : 0;
}

std::string sanitizeUtf8(std::string_view bytes) {
  // substr clamps to the text's end, so texts shorter than three bytes compare unequal instead of
  // failing.
  const std::size_t begin = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::size_t i = begin;
  // Most files are valid throughout: find the first bad byte before copying anything.
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8::validSequenceLength(bytes, i);
    if (length == 0) break;
    i += length;
  }
  // Everything before i is already known to be valid and is copied in one piece; for a text
  // without bad bytes that is the whole result.
  std::string out(bytes.substr(begin, i - begin));
  if (i == bytes.size()) return out;
  out.reserve(bytes.size() - begin);
  while (i < bytes.size()) {
    const std::size_t length = utf8::validSequenceLength(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moving one byte, not a whole expected sequence, keeps good text that follows a broken one:
      // E2 82 41 gives two U+FFFD and then "A".
      i += 1;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string_view trimmed(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t after = begin;
    if (!isWhiteSpace(next(utf8, after))) break;
    begin = after;
  }
  // From the end while the bytes are ASCII (a byte below 0x80 is a whole code point): most texts end there.
  std::size_t last = utf8.size();
  // begin stands on a code point that is not white space, or at the end of the text, so this loop
  // cannot pass it; last > begin also guards the index.
  while (last > begin && isAsciiByte(utf8[last - 1]) && isWhiteSpace(static_cast<unsigned char>(utf8[last - 1]))) {
    last--;
  }
  if (last > begin && isAsciiByte(utf8[last - 1])) return utf8.substr(begin, last - begin);
  // The last byte now belongs to a multi-byte code point, which may itself be white space, so the
  // rest is decoded forwards. For "café \n" (7 bytes) the loop above stops at last = 6 - 1 = 5,
  // and this scan leaves end at 5, just after the é. An all-white text has begin at its size and
  // gives an empty view.
  std::size_t end = begin;  // one past the last code point that is not white space
  for (std::size_t pos = begin; pos < utf8.size();) {
    if (!isWhiteSpace(next(utf8, pos))) end = pos;
  }
  return utf8.substr(begin, end - begin);
}

std::string trim(std::string_view utf8) { return std::string(trimmed(utf8)); }

bool isBlank(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (!isWhiteSpace(next(utf8, pos))) return false;
  }
  return true;
}

std::vector<std::string_view> words(std::string_view utf8) {
  std::vector<std::string_view> pieces;
  // npos means that no word is open; otherwise this is the byte where the current word began.
  std::size_t wordStart = std::string_view::npos;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    // Both branches move pos past the code point: the first through pos++, the second inside
    // next().
    const bool space = isAsciiByte(utf8[pos]) ? isWhiteSpace(static_cast<unsigned char>(utf8[pos++]))
                                              : isWhiteSpace(next(utf8, pos));
    if (space && wordStart != std::string_view::npos) {
      pieces.push_back(utf8.substr(wordStart, start - wordStart));
      wordStart = std::string_view::npos;
    } else if (!space && wordStart == std::string_view::npos) {
      wordStart = start;
    }
  }
  // A word that runs up to the end of the text has no white space after it to close it.
  if (wordStart != std::string_view::npos) pieces.push_back(utf8.substr(wordStart));
  return pieces;
}

std::vector<std::string> splitWords(std::string_view utf8) {
  std::vector<std::string> pieces;
  for (const std::string_view word : words(utf8)) pieces.emplace_back(word);
  return pieces;
}

// Counts the steps from white space into a word, so runs of white space and blank ends add nothing
// and no pieces are stored.
std::size_t countWords(std::string_view utf8) {
  std::size_t count = 0;
  bool inWord = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const bool space = isWhiteSpace(next(utf8, pos));
    if (!space && !inWord) ++count;
    inWord = !space;
  }
  return count;
}

// Gives one piece more than there are separators: an empty text yields one empty piece, and "a,"
// yields "a" and "".
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::size_t codePointCount(std::string_view utf8) {
  std::size_t count = 0;
  // The decoded value is dropped; next() is called only to move pos.
  for (std::size_t pos = 0; pos < utf8.size(); ++count) next(utf8, pos);
  return count;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += unitsOf(next(utf8, pos));
  return units;
}

std::size_t utf16Length(std::u32string_view codePoints) {
  std::size_t units = 0;
  for (const char32_t c : codePoints) units += unitsOf(c);
  return units;
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits, bool& truncated) {
  truncated = false;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    units += unitsOf(next(utf8, pos));
    // The cut goes before the code point that crossed the limit. With "ab😀c" and a limit of 3 the
    // units run 1, 2, 4, so the text is cut at start = 2 and "ab" remains, one unit short of the
    // limit.
    if (units > maxUnits) {
      truncated = true;
      return std::string(utf8.substr(0, start));
    }
  }
  return std::string(utf8);
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits) {
  bool truncated = false;
  return truncateUtf16(utf8, maxUnits, truncated);
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // Units never outnumber bytes: a four-byte sequence makes two units, and shorter ones or a bad
  // byte make one.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next(utf8, pos);
    if (c >= 0x10000) {
      // The 20 bits above 0x10000 are split into two halves of ten. U+1F3AC leaves 0xF3AC, whose
      // halves 0x3C and 0x3AC give D83C DFAC.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() + utf16.size() / 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate counts as a pair only when a low one follows; the bounds test comes first
    // so that a high surrogate at the end is not read past.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      appendCodePoint(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // The low half is already used; without this step it would be read again as a lone
      // surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendCodePoint(out, utf8::kReplacementCharacter);
    } else {
      appendCodePoint(out, unit);
    }
  }
  return out;
}

std::string toUpper(std::string_view utf8) {
  if (isAscii(utf8)) {  // most names and headings; no tables needed
    std::string out(utf8);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The root locale is named because ICU would otherwise use the process's default, where Turkish
  // turns "i" into "İ" and would disagree with the ASCII branch above.
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

bool isUpperCase(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {  // ASCII: only a to z change
      if (byte >= 'a' && byte <= 'z') return false;
      ++pos;
      continue;
    }
    // The full mapping's own property, so that a character that upper-cases to several ("ß") counts as changing.
    if (u_hasBinaryProperty(static_cast<UChar32>(next(utf8, pos)), UCHAR_CHANGES_WHEN_UPPERCASED)) return false;
  }
  return true;
}

// A count beyond the text's length gives the whole text.
std::string_view firstCodePoints(std::string_view utf8, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t k = 0; k < count && pos < utf8.size(); ++k) next(utf8, pos);
  return utf8.substr(0, pos);
}

std::u32string foldCase(std::u32string_view codePoints) {
  std::u32string out(codePoints);
  for (char32_t& c : out) {
    if (c < 0x80) {
      if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    } else {
      c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    }
  }
  return out;
}

// Positions are kept by code point, not by byte: a malformed byte, for one, comes back as the
// three bytes of U+FFFD.
std::string foldCase(std::string_view utf8) { return encode(foldCase(decode(utf8))); }

int columnWidth(char32_t c) {
  if (c < 0x1100) return 1;  // nothing below the Hangul Jamo is wide
  const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH));
  // Half-width and ambiguous-width characters fall into the one-column case.
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::size_t columnCount(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (isAsciiByte(utf8[pos])) {  // one column, without decoding
      columns++;
      pos++;
      continue;
    }
    columns += static_cast<std::size_t>(columnWidth(next(utf8, pos)));
  }
  return columns;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

namespace {

// Bytes from 0x80 up pass unchanged, so multi-byte sequences stay intact.
char asciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // Without this test the unsigned subtraction below would wrap round for a suffix longer than the
  // text.
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t k = 0; k < suffix.size(); k++) {
    if (asciiLowerChar(tail[k]) != asciiLowerChar(suffix[k])) return false;
  }
  return true;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLowerChar(c);
  return out;
}

}  // namespace varlune::text
