/*
 * Decides what kind of element a line opens, as a chain of tests in which the first match wins. A
 * title key is tried first, and only at the file's start; then the leading character settles the
 * kinds that have their own mark, and headings, centred lines, transitions and cues follow in that
 * order. Action is what remains when no test matches. The tests keep no state, so the answer rests
 * only on the line and the two flags passed in.
 */
#include "engine/interchange/fountain/FountainSyntax.hpp"

#include "engine/common/Text.hpp"
#include "engine/interchange/fountain/FountainLines.hpp"

#include <array>
#include <cctype>

namespace varlune::interchange::fountain {
namespace {

bool isPageBreak(std::string_view trimmed) {
  return trimmed.size() >= 3 && trimmed.find_first_not_of('=') == std::string_view::npos;
}

bool endsWithUnescaped(std::string_view text, char c) {
  return !text.empty() && text.back() == c && isUnescapedAt(text, text.size() - 1);
}

// The name part of a cue: without "@", a trailing "^" and any parenthesised extensions at its end.
std::string cueName(std::string_view trimmed) {
  std::string name = strippedForm(trimmed);
  // The caret goes first because it stands after the extensions: "MARY (V.O.) ^" becomes "MARY
  // (V.O.)", then "MARY".
  if (endsWithUnescaped(name, '^')) name = text::trim(std::string_view(name).substr(0, name.size() - 1));
  while (!name.empty() && name.back() == ')') {
    const std::size_t open = name.rfind('(');
    // A ")" with no "(" before it stays in the name; breaking here also keeps the loop from
    // running forever.
    if (open == std::string::npos) break;
    name = text::trim(std::string_view(name).substr(0, open));
  }
  return name;
}

bool hasLetter(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Every byte of a multi-byte UTF-8 character counts as a letter; the cast matters because
    // isalpha is undefined for negative values.
    if (u >= 0x80 || std::isalpha(u)) return true;
  }
  return false;
}

bool isCue(std::string_view trimmed, bool lineFollows) {
  // "@" forces a cue even when no line follows, but a lone "@" names nobody.
  if (text::startsWith(trimmed, "@")) return trimmed.size() > 1;
  if (!lineFollows || text::endsWith(trimmed, ".")) return false;
  const std::string stripped = strippedForm(trimmed);
  if (text::endsWith(stripped, ".") || text::endsWith(stripped, "!") || text::endsWith(stripped, "?")) return false;
  const std::string name = cueName(trimmed);
  return !name.empty() && hasLetter(name) && text::isUpperCase(name) && name.find(':') == std::string::npos;
}

bool isCentered(std::string_view trimmed) {
  return trimmed.size() > 2 && trimmed.front() == '>' && endsWithUnescaped(trimmed, '<');
}

bool isTransition(std::string_view trimmed) {
  if (trimmed.size() > 1 && trimmed.front() == '>') return true;
  const std::string stripped = strippedForm(trimmed);
  return text::endsWith(stripped, "TO:") && stripped.size() > 3 && text::isUpperCase(stripped) && hasLetter(stripped);
}

}  // namespace

bool isUnescapedAt(std::string_view text, std::size_t at) {
  std::size_t backslashes = 0;
  while (backslashes < at && text[at - 1 - backslashes] == '\\') backslashes++;
  // Backslashes pair up: after two the character stands unescaped, after one or three it is
  // escaped.
  return backslashes % 2 == 0;
}

bool isTitleKeyLine(std::string_view trimmed, std::string* key, std::string* value) {
  const std::size_t colon = trimmed.find(':');
  // The first colon splits the line, so "Title: A: B" gives the value "A: B".
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string name = text::foldCase(text::trim(trimmed.substr(0, colon)));
  static constexpr std::array<std::string_view, 9> kKeys{"title",     "credit", "author",  "authors",  "source",
                                                         "draft date", "date",   "contact", "copyright"};
  bool known = false;
  for (const std::string_view k : kKeys) known = known || name == k;
  if (!known) return false;
  // Both outputs are written only on success, and the key is passed on trimmed and case-folded.
  if (key != nullptr) *key = name;
  if (value != nullptr) *value = text::trim(trimmed.substr(colon + 1));
  return true;
}

Opening openingOf(std::string_view trimmed, bool lineFollows, bool atFileStart) {
  if (trimmed.empty()) return Opening::Action;
  if (atFileStart && isTitleKeyLine(trimmed)) return Opening::TitleKey;
  switch (trimmed.front()) {
    case '!': return Opening::ForcedAction;
    case '#': return Opening::Section;
    case '~': return Opening::Lyric;
    // "===" is a page break, while "==" is still a synopsis.
    case '=': return isPageBreak(trimmed) ? Opening::PageBreak : Opening::Synopsis;
    default: break;
  }
  if (isHeadingLine(trimmed)) return Opening::Heading;
  // Must come before the transition test, which accepts any longer line starting with ">".
  if (isCentered(trimmed)) return Opening::Centered;
  if (isTransition(trimmed)) return Opening::Transition;
  if (isCue(trimmed, lineFollows)) return Opening::Cue;
  return Opening::Action;
}

}  // namespace varlune::interchange::fountain
