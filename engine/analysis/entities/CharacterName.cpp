#include "engine/analysis/entities/CharacterName.hpp"

#include "engine/common/Text.hpp"

#include <vector>

namespace varlune::analysis {
namespace {

constexpr std::size_t kMaxNameLength = 49;

// Index (in code points) where the trailing run of parenthesised groups starts, or the length when there is none.
// canEnd[i] says whether the text from i on consists only of groups "\s*\([^)]+\)"; it is filled from the right so
// the whole test stays linear however long the cue is.
std::size_t trailingGroupsStart(const std::u32string& s) {
  const std::size_t n = s.size();
  std::vector<std::size_t> nextClose(n + 1, n);      // first ')' at or after i
  std::vector<std::size_t> nextNonSpace(n + 1, n);   // first non-white-space at or after i
  for (std::size_t i = n; i-- > 0;) {
    nextClose[i] = s[i] == U')' ? i : nextClose[i + 1];
    nextNonSpace[i] = text::isWhiteSpace(s[i]) ? nextNonSpace[i + 1] : i;
  }
  std::vector<bool> canEnd(n + 1, false);
  for (std::size_t i = n; i-- > 0;) {
    const std::size_t open = nextNonSpace[i];
    if (open >= n || s[open] != U'(') continue;
    const std::size_t close = nextClose[open + 1 <= n ? open + 1 : n];
    if (close >= n || close == open + 1) continue;
    canEnd[i] = close + 1 == n || canEnd[close + 1];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (canEnd[i]) return i;
  }
  return n;
}

}  // namespace

std::string normaliseCharacterName(std::string_view cue) {
  std::u32string codePoints = text::decode(text::trim(cue));
  codePoints.resize(trailingGroupsStart(codePoints));
  return text::toUpper(text::trim(text::encode(codePoints)));
}

std::optional<std::string> characterNameOf(std::string_view cue) {
  std::string name = normaliseCharacterName(cue);
  const std::size_t length = text::utf16Length(name);
  if (length < 1 || length > kMaxNameLength) return std::nullopt;
  return name;
}

}  // namespace varlune::analysis
