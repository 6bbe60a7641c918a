// Text rules that the analysis shares with the interface, which runs the same figures in JavaScript: white space is
// JavaScript's (\s and trim), lengths and cuts are counted in UTF-16 code units, and upper case is the full Unicode
// mapping of the root locale (String.prototype.toUpperCase). Texts travel as UTF-8; these helpers convert at the
// edges so that a name, an excerpt or a word count is the same on every machine and on both sides of the bridge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::analysis::text {

// JavaScript's white space and line terminators (the set that \s matches and trim removes).
bool isWhiteSpace(char32_t c);
// Line terminators, which "." in a JavaScript pattern does not match.
bool isLineTerminator(char32_t c);

// Code points of a UTF-8 text and back. Malformed bytes decode as U+FFFD.
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view codePoints);
void appendCodePoint(std::string& out, char32_t c);

// The text without leading and trailing white space.
std::string trim(std::string_view utf8);
bool isBlank(std::string_view utf8);

// Length in UTF-16 code units.
std::size_t utf16Length(std::string_view utf8);
std::size_t utf16Length(std::u32string_view codePoints);
// The first maxUnits UTF-16 code units; a surrogate pair that would be cut in half is left out whole.
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits);
// UTF-16 code units of a text, for hashes defined over them.
std::u16string toUtf16(std::string_view utf8);

// Full Unicode upper case in the root locale (ß becomes SS), as String.prototype.toUpperCase.
std::string toUpper(std::string_view utf8);
// Lower case one code point at a time (simple mapping), so that positions in the folded text are positions in the
// original: what the case-insensitive comparisons of search and the location figures need.
std::u32string foldCase(std::u32string_view codePoints);
std::string foldCase(std::string_view utf8);

// Pieces of a text split at runs of white space after trimming; none for an empty or blank text.
std::vector<std::string_view> words(std::string_view utf8);
std::size_t countWords(std::string_view utf8);

}  // namespace varlune::analysis::text
