/*
 * Walks text one code point at a time to convert, count or trim it. The UTF-8 loops have no
 * increment of their own: they rely on next moving the index past what it decoded. Results are new
 * strings, except that trimming returns a view into the caller's text.
 */
#include "engine/store/TextUnits.hpp"

#include "engine/common/Utf8.hpp"

namespace varlune::store {
namespace {

constexpr char32_t kReplacement = utf8::kReplacementCharacter;

char32_t next(std::string_view text, std::size_t& i) { return utf8::decodeCodePoint(text, i); }
void append(std::string& out, char32_t c) { utf8::appendCodePoint(out, c); }
bool isWhiteSpace(char32_t c) { return utf8::isScriptWhiteSpace(c); }

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next(utf8, i);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // Above U+FFFF a character takes two units: U+1F600 leaves 0xF600, whose upper bits give
      // 0xD83D and lower ten bits 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() + utf16.size() / 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate without a low one after it falls to the replacement branch, and the
    // following unit is then read on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append(out, kReplacement);
    } else {
      append(out, unit);
    }
  }
  return out;
}

std::size_t countCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) next(utf8, i);
  return count;
}

std::string_view trimWhiteSpace(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t i = begin;
    if (!isWhiteSpace(next(utf8, i))) break;
    begin = i;
  }
  // Walk forward once more to find where the trailing white space starts.
  std::size_t end = begin;
  // Inner white space stays: " a b " gives begin 1 and end 4, so "a b".
  for (std::size_t i = begin; i < utf8.size();) {
    if (!isWhiteSpace(next(utf8, i))) end = i;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace varlune::store
