/*
 * Builds the colour array from the configuration table at compile time and answers each lookup
 * with a linear search for the exact name. The three drawing lookups share withFallback, so an
 * unknown name still gives a colour. Pointers and references handed out point into the static
 * array and stay valid for the whole run.
 */
#include "engine/document/Palette.hpp"

#include <array>

#include "engine/config/Configuration.hpp"

namespace varlune::document {

namespace {

constexpr std::array<PaletteColor, config::PALETTE.size()> makePalette() {
  std::array<PaletteColor, config::PALETTE.size()> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const auto& record = config::PALETTE[i];
    colors[i] = PaletteColor{config::field(record, "name"), config::field(record, "solid"),
                             config::field(record, "tint"), config::field(record, "chart")};
  }
  return colors;
}

constexpr auto PALETTE = makePalette();

constexpr const PaletteColor* find(std::string_view name) {
  for (const auto& color : PALETTE) {
    if (color.name == name) return &color;
  }
  return nullptr;
}

// Adding or dropping a colour in the configuration stops the build here until this count is
// changed too.
static_assert(PALETTE.size() == 17, "the palette has seventeen colours");
static_assert(find(config::SWATCH_FALLBACK_COLOR) != nullptr, "the swatch fallback is a palette colour");
static_assert(find(config::BADGE_FALLBACK_COLOR) != nullptr, "the badge fallback is a palette colour");
static_assert(find(config::CHART_FALLBACK_COLOR) != nullptr, "the chart fallback is a palette colour");
static_assert(find(config::DEFAULT_COMMENT_COLOR) != nullptr, "the comment colour is a palette colour");

// The second search is dereferenced without a null test. The assertions above prove that for the
// fallbacks used below; another fallback needs its own assertion.
const PaletteColor& withFallback(std::string_view name, std::string_view fallback) {
  const PaletteColor* color = find(name);
  return color != nullptr ? *color : *find(fallback);
}

}  // namespace

std::span<const PaletteColor> palette() { return PALETTE; }
const PaletteColor* findPaletteColor(std::string_view name) { return find(name); }
bool isPaletteColor(std::string_view name) { return find(name) != nullptr; }
const PaletteColor& swatchColor(std::string_view name) { return withFallback(name, config::SWATCH_FALLBACK_COLOR); }
const PaletteColor& badgeColor(std::string_view name) { return withFallback(name, config::BADGE_FALLBACK_COLOR); }
const PaletteColor& chartColor(std::string_view name) { return withFallback(name, config::CHART_FALLBACK_COLOR); }

}  // namespace varlune::document
