#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varlune::analysis {

// The text around a match: context characters on each side of [position, position + length), with "..." before
// when the snippet starts after the beginning and after when it ends before the end. Positions in code points.
std::string snippet(std::u32string_view text, std::size_t position, std::size_t length, std::size_t context);

}  // namespace varlune::analysis
