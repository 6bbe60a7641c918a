// Characters, locations and props are coloured by their name alone, so the same name has the same colour in every
// script, on every device and in every recalculation, without storing anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varlune::analysis {

// h = h * 31 + c over the UTF-16 code units of the name, wrapping as a signed 32-bit integer.
std::int32_t nameHash(std::string_view name);
// Entry |h| mod 16 of the name colour list (red, blue, green, ...); |h| of the smallest 32-bit integer is 2^31.
std::string nameColor(std::string_view name);

}  // namespace varlune::analysis
