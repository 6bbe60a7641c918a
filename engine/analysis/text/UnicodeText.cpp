/*
 * Walks UTF-8 text one code point at a time and works out white space, lengths and case from the
 * decoded values. The loops have no increment of their own: next moves pos past the character it
 * returns, so code that needs the place where a character began saves pos first. Cuts are made at
 * such saved positions, which keeps multi-byte characters whole. No state is kept between calls,
 * and ICU's tables are used just for changing the case of non-ASCII text.
 */
#include "engine/analysis/text/UnicodeText.hpp"

#include "engine/common/Utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace varlune::analysis::text {
namespace {

char32_t next(std::string_view s, std::size_t& pos) { return utf8::decodeCodePoint(s, pos); }

std::size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

bool isLineTerminator(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

bool isWhiteSpace(char32_t c) { return utf8::isScriptWhiteSpace(c); }

std::u32string decode(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out.push_back(next(utf8, pos));
  return out;
}

void appendCodePoint(std::string& out, char32_t c) { utf8::appendCodePoint(out, c); }

std::string encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) appendCodePoint(out, c);
  return out;
}

std::string trim(std::string_view utf8) {
  // begin starts at the end of the text to mean "nothing found yet"; end moves with each visible
  // character, so the last one wins: " a b " gives begin 1 and end 4.
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    if (!isWhiteSpace(next(utf8, pos))) {
      if (begin == utf8.size()) begin = start;
      end = pos;
    }
  }
  // A blank text leaves begin at the size and end at 0, where end - begin would wrap around.
  if (begin >= end) return {};
  return std::string(utf8.substr(begin, end - begin));
}

bool isBlank(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (!isWhiteSpace(next(utf8, pos))) return false;
  }
  return true;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += unitsOf(next(utf8, pos));
  return units;
}

std::size_t utf16Length(std::u32string_view codePoints) {
  std::size_t units = 0;
  for (char32_t c : codePoints) units += unitsOf(c);
  return units;
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    units += unitsOf(next(utf8, pos));
    // start lies before the character that went over: "a😀" cut to 2 units counts 1, then 3, and
    // returns "a".
    if (units > maxUnits) return std::string(utf8.substr(0, start));
  }
  return std::string(utf8);
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next(utf8, pos);
    if (c >= 0x10000) {
      // The offset above 0x10000 has twenty bits, ten for each half: U+1F600 leaves 0xF600, giving
      // 0xD83D and 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string toUpper(std::string_view utf8) {
  // ASCII needs no tables; most names are ASCII.
  bool ascii = true;
  // Without the cast, a signed char would be negative for non-ASCII bytes and pass the test.
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(utf8);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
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

// The number of code points is kept but byte offsets may not be: İ takes two bytes and folds to
// the one-byte i, so a byte position in this result can be wrong for the original.
std::string foldCase(std::string_view utf8) { return encode(foldCase(decode(utf8))); }

// The pieces are views into the argument and stay valid only as long as its text does.
std::vector<std::string_view> words(std::string_view utf8) {
  std::vector<std::string_view> pieces;
  std::size_t wordStart = std::string_view::npos;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const bool space = isWhiteSpace(next(utf8, pos));
    if (space && wordStart != std::string_view::npos) {
      pieces.push_back(utf8.substr(wordStart, start - wordStart));
      wordStart = std::string_view::npos;
    } else if (!space && wordStart == std::string_view::npos) {
      wordStart = start;
    }
  }
  // A word that runs to the end of the text has no space after it to close it.
  if (wordStart != std::string_view::npos) pieces.push_back(utf8.substr(wordStart));
  return pieces;
}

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

}  // namespace varlune::analysis::text
