// Text helpers shared by the readers, the writers and the page model. All text is UTF-8; lengths that the page
// model compares with line widths count code points (one glyph each in a monospaced face). White space is the set
// that a web page's String.prototype.trim removes, so the engine trims exactly as the interface does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::text {

// Replaces every invalid UTF-8 sequence with U+FFFD and drops a leading byte-order mark, so that any file can be
// read and every text handed on is valid UTF-8.
std::string sanitizeUtf8(std::string_view bytes);

bool isWhiteSpace(char32_t codePoint);

// Decodes the code point of valid UTF-8 text at byte position i and sets length to its byte count.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length);
// Byte count of the white-space code point at position i, 0 when the code point there is not white space.
std::size_t whiteSpaceLengthAt(std::string_view text, std::size_t i);

// Removes white space at both ends.
std::string trim(std::string_view text);
bool isBlank(std::string_view text);

// Splits at every run of white space; empty pieces are dropped.
std::vector<std::string> splitWords(std::string_view text);
// Splits at every occurrence of the separator; empty pieces are kept ("a\n\nb" gives three pieces).
std::vector<std::string> split(std::string_view text, char separator);

std::size_t codePointCount(std::string_view text);

// The full Unicode upper-case form (so "ß" becomes "SS"), as the interface's toUpperCase gives it.
std::string toUpper(std::string_view text);

// Cuts a text to at most maxUnits UTF-16 code units without splitting a code point; sets truncated when it cut.
std::string truncateUtf16(std::string_view text, std::size_t maxUnits, bool& truncated);

bool endsWith(std::string_view text, std::string_view suffix);
bool startsWith(std::string_view text, std::string_view prefix);
// Compares after lower-casing ASCII letters (file extensions).
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace varlune::interchange::text
