// The seventeen named colours shared by scenes, outlines, notes, comment runs and characters. Their values come
// from the configuration table ("PALETTE"), which the interface imports as well.
#pragma once

#include <span>
#include <string_view>

namespace varlune::document {

struct PaletteColor {
  std::string_view name;
  std::string_view solid;  // "#rrggbb": swatches, dots, text accents, outline borders
  std::string_view tint;   // "#rrggbb": the light variant
  std::string_view chart;  // "H S% L%": where a colour is drawn in a chart
};

// All colours in their fixed order (neutral, red, orange, ... rose).
std::span<const PaletteColor> palette();
// The colour of that name, or nullptr for a name that is not in the palette.
const PaletteColor* findPaletteColor(std::string_view name);
bool isPaletteColor(std::string_view name);

// The colour to draw for a stored name, with the fallback for a missing or unknown name:
// yellow for swatches, dots, text accents, outline borders and comment highlights;
const PaletteColor& swatchColor(std::string_view name);
// neutral for badges;
const PaletteColor& badgeColor(std::string_view name);
// blue for chart values.
const PaletteColor& chartColor(std::string_view name);

}  // namespace varlune::document
