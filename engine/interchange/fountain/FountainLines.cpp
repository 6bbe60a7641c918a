#include "engine/interchange/fountain/FountainLines.hpp"

#include "engine/common/Text.hpp"

#include <array>
#include <cctype>

namespace varlune::interchange::fountain {
namespace {

std::size_t whiteSpaceAt(std::string_view s, std::size_t i) { return text::whiteSpaceLengthAt(s, i); }

bool isMark(char c) { return c == '*' || c == '_'; }

// "(V.O.)", "(O. S.)": a parenthesised extension at the very end made only of A-Z, full stops and white space.
std::string_view withoutExtension(std::string_view s) {
  if (s.empty() || s.back() != ')') return s;
  const std::size_t open = s.rfind('(');
  if (open == std::string_view::npos) return s;
  const std::string_view inner = s.substr(open + 1, s.size() - open - 2);
  if (inner.empty()) return s;
  for (std::size_t i = 0; i < inner.size();) {
    const char c = inner[i];
    if ((c >= 'A' && c <= 'Z') || c == '.') {
      i += 1;
      continue;
    }
    const std::size_t space = whiteSpaceAt(inner, i);
    if (space == 0) return s;
    i += space;
  }
  return s.substr(0, open);
}

}  // namespace

std::string strippedForm(std::string_view trimmed) {
  std::size_t begin = 0;
  std::size_t end = trimmed.size();
  while (begin < end) {
    if (isMark(trimmed[begin])) {
      begin += 1;
      continue;
    }
    const std::size_t space = whiteSpaceAt(trimmed, begin);
    if (space == 0) break;
    begin += space;
  }
  while (end > begin) {
    if (isMark(trimmed[end - 1])) {
      end -= 1;
      continue;
    }
    // Step back over the last code point and test it.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(trimmed[start]) & 0xC0u) == 0x80u) start--;
    if (whiteSpaceAt(trimmed, start) == 0) break;
    end = start;
  }
  return std::string(trimmed.substr(begin, end - begin));
}

bool isHeadingLine(std::string_view trimmed) {
  // One leading full stop forces a heading; an ellipsis ("...and then") opens action or dialogue instead.
  if (text::startsWith(trimmed, ".") && text::codePointCount(trimmed) > 1 && trimmed[1] != '.') return true;
  static constexpr std::array<std::string_view, 6> prefixes{"INT", "EXT", "EST", "INT./EXT", "INT/EXT", "I/E"};
  // Every character upper-cases to one or more, so the first nine hold the longest prefix and the one after it.
  const std::string upper = text::toUpper(text::firstCodePoints(strippedForm(trimmed), 9));
  for (const std::string_view prefix : prefixes) {
    if (!text::startsWith(upper, prefix) || upper.size() == prefix.size()) continue;
    if (upper[prefix.size()] == '.' || whiteSpaceAt(upper, prefix.size()) > 0) return true;
  }
  return false;
}

bool isKeyLine(std::string_view trimmed) {
  std::size_t i = 0;
  while (i < trimmed.size()) {
    const char c = trimmed[i];
    if (std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      i += 1;
      continue;
    }
    const std::size_t space = whiteSpaceAt(trimmed, i);
    if (space == 0) break;
    i += space;
  }
  return i > 0 && i < trimmed.size() && trimmed[i] == ':';
}

bool isCenteredLine(std::string_view trimmed) {
  return text::startsWith(trimmed, ">") && text::endsWith(trimmed, "<") && text::codePointCount(trimmed) > 2;
}

bool isTransitionLine(std::string_view trimmed) {
  if (text::startsWith(trimmed, ">") && text::codePointCount(trimmed) > 1) return true;
  const std::string stripped = strippedForm(trimmed);
  return text::endsWith(stripped, "TO:") && text::codePointCount(stripped) > 3 && text::isUpperCase(stripped);
}

bool isCueLine(const std::vector<std::string_view>& lines, std::size_t index) {
  const std::string_view trimmed = lines[index];
  if (text::startsWith(trimmed, "@")) return text::codePointCount(trimmed) > 1;
  if (text::endsWith(trimmed, ".")) return false;
  const std::string stripped = strippedForm(trimmed);
  // A name never ends a sentence: a line in capitals that does ("HELP ME!", "*WHAT?*") is shouted speech.
  if (text::endsWith(stripped, ".") || text::endsWith(stripped, "!") || text::endsWith(stripped, "?")) return false;
  const std::string name = text::trim(withoutExtension(stripped));
  if (name.empty() || !text::isUpperCase(name) || name.find(':') != std::string::npos) return false;
  if (isHeadingLine(trimmed)) return false;
  if (index + 1 >= lines.size()) return false;
  const std::string_view following = lines[index + 1];
  return !following.empty() && !isHeadingLine(following);
}

}  // namespace varlune::interchange::fountain
