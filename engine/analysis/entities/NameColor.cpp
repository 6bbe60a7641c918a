#include "engine/analysis/entities/NameColor.hpp"

#include "engine/common/Text.hpp"

#include <array>
#include <cstdlib>

namespace varlune::analysis {
namespace {

// Sixteen colours of the palette, in the order the hash indexes them (not the palette's display order).
constexpr std::array<std::string_view, 16> kNameColors{
    "red", "blue", "green", "yellow", "purple", "pink", "indigo", "cyan",
    "orange", "teal", "lime", "amber", "violet", "rose", "sky", "emerald",
};

}  // namespace

std::int32_t nameHash(std::string_view name) {
  // Unsigned arithmetic wraps by definition; the bits are those of the signed 32-bit result.
  std::uint32_t h = 0;
  for (char16_t unit : text::toUtf16(name)) h = h * 31u + static_cast<std::uint32_t>(unit);
  return static_cast<std::int32_t>(h);
}

std::string nameColor(std::string_view name) {
  const std::int64_t h = nameHash(name);
  const std::int64_t magnitude = h < 0 ? -h : h;  // 64 bits hold 2^31
  return std::string(kNameColors[static_cast<std::size_t>(magnitude % 16)]);
}

}  // namespace varlune::analysis
