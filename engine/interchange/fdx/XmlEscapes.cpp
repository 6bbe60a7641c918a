/*
 * Expands references in one pass from left to right: text up to an ampersand is copied, then the
 * part up to the next semicolon is looked up as a number or a name. Output is not scanned again,
 * so "&amp;lt;" becomes "&lt;" and not "<". referenceValue reads the digits, and isXmlCharacter
 * then decides whether the character is written or dropped.
 */
#include "engine/interchange/fdx/XmlEscapes.hpp"

#include "engine/common/Utf8.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace varlune::interchange::fdx {
namespace {

// The Char production of XML 1.0.
bool isXmlCharacter(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Gives -1 for a character that is no digit in the base, which makes referenceValue reject the
// whole reference.
int digitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a character reference's digits ("65", "x41"); nothing when they are not all digits. A value past
// U+10FFFF stops growing there, so long digit strings cannot overflow.
std::optional<std::uint32_t> referenceValue(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // Checked after the prefix is removed, so "&#;" and "&#x;" both count as malformed.
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = digitValue(c, base);
    if (digit < 0) return std::nullopt;
    // A value still within the limit grows to at most 0x10FFFF * 16 + 15, which fits in 32 bits.
    // Later digits are still checked, so a bad one at the end is noticed.
    value = value > 0x10FFFF ? value : value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::string expandXmlEscapes(std::string_view raw) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{{
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}}};
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(raw.substr(i, amp - i));
    // Moves past the ampersand before the name is known, so the loop advances even when nothing is
    // expanded.
    i = amp + 1;
    const std::size_t semicolon = raw.find(';', i);
    if (semicolon == std::string_view::npos) {
      out += '&';
      continue;
    }
    const std::string_view name = raw.substr(i, semicolon - i);
    bool expanded = false;
    if (!name.empty() && name.front() == '#') {
      if (const auto value = referenceValue(name.substr(1))) {
        if (isXmlCharacter(*value)) utf8::appendCodePoint(out, static_cast<char32_t>(*value));
        // Set even when the character was not written: otherwise a forbidden reference would stay
        // in the text as typed.
        expanded = true;
      }
    } else {
      for (const auto& [entity, character] : kEntities) {
        if (name == entity) {
          out += character;
          expanded = true;
          break;
        }
      }
    }
    if (expanded) {
      i = semicolon + 1;
    } else {
      // Scanning resumes right after the ampersand, not after the semicolon. In "a & b &lt; c" the
      // first name read is " b &lt", which matches nothing, and the real reference is found on the
      // next turn.
      out += '&';
    }
  }
  out.append(raw.substr(i));
  return out;
}

}  // namespace varlune::interchange::fdx
