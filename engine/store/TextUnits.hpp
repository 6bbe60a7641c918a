// Conversions between the engine's UTF-8 text and UTF-16 code units. Stored contents are compressed over UTF-16
// code units because that is what every other reader of a stored content works on; sizes are counted in UTF-8 bytes
// and schema lengths in characters (code points).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varlune::store {

// Malformed UTF-8 becomes U+FFFD, one per bad byte.
std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// Number of code points (a malformed byte counts as one).
std::size_t countCharacters(std::string_view utf8);
// Removes white space at both ends the way a script engine's trim does: ASCII white space and the Unicode space
// separators, line and paragraph separators, no-break spaces and the byte order mark.
std::string_view trimWhiteSpace(std::string_view utf8);

}  // namespace varlune::store
