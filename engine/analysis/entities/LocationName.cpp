#include "engine/analysis/entities/LocationName.hpp"

#include "engine/common/Text.hpp"

namespace varlune::analysis {
namespace {

bool isHeadingWordLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||  //
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) ||    // Latin-1 capitals
         (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE) ||    // and their small letters
         (c >= 0x410 && c <= 0x44F);                                 // Cyrillic А-Я and а-я
}

// Whether s from pos on starts with white space, a hyphen and white space.
bool separatorAt(const std::u32string& s, std::size_t pos) {
  std::size_t i = pos;
  while (i < s.size() && text::isWhiteSpace(s[i])) ++i;
  if (i == pos || i >= s.size() || s[i] != U'-') return false;
  ++i;
  return i < s.size() && text::isWhiteSpace(s[i]);
}

// The shortest capture of one or more characters other than line terminators, starting at start, that is followed
// by a separator or the end; nothing when a line terminator comes first.
std::optional<std::size_t> lazyCaptureEnd(const std::u32string& s, std::size_t start) {
  for (std::size_t end = start + 1; end <= s.size(); ++end) {
    if (text::isLineTerminator(s[end - 1])) return std::nullopt;
    if (end == s.size() || separatorAt(s, end)) return end;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> locationOfHeading(std::string_view title) {
  const std::u32string s = text::decode(title);
  std::size_t pos = 0;
  while (pos < s.size() && isHeadingWordLetter(s[pos])) ++pos;
  if (pos == 0) return std::nullopt;
  if (pos < s.size() && s[pos] == U'.') ++pos;
  std::size_t spaceEnd = pos;
  while (spaceEnd < s.size() && text::isWhiteSpace(s[spaceEnd])) ++spaceEnd;
  // The white space before the place is taken greedily; a shorter run is tried only when the longest one leaves no
  // capture, as a backtracking pattern would.
  for (std::size_t start = spaceEnd; start > pos; --start) {
    if (start >= s.size()) continue;
    if (auto end = lazyCaptureEnd(s, start)) {
      std::string location = text::trim(text::encode(s.substr(start, *end - start)));
      if (location.empty()) return std::nullopt;
      return location;
    }
  }
  return std::nullopt;
}

}  // namespace varlune::analysis
