// The engine's one text library. Texts travel as UTF-8; the rules are the interface's, which runs the same figures
// in JavaScript: white space is what trim() and \s remove, lengths and cuts that the editor sees are counted in
// UTF-16 code units, and upper case is the full Unicode mapping of the root locale (toUpperCase). Malformed bytes
// read as U+FFFD, one per bad byte, so no text stops a loop or a reader. The page model counts columns instead:
// one per code point, two for an East Asian wide or full-width character, as a monospaced face prints them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::text {

// White space and line terminators as JavaScript's trim() and \s see them.
bool isWhiteSpace(char32_t c);
// Line terminators, which "." in a JavaScript pattern does not match.
bool isLineTerminator(char32_t c);

// Code points of a UTF-8 text and back.
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view codePoints);
void appendCodePoint(std::string& out, char32_t c);
// The code point at byte position i and, in length, its byte count.
char32_t decodeAt(std::string_view utf8, std::size_t i, std::size_t& length);
// Byte count of the white-space code point at position i, 0 when the code point there is not white space.
std::size_t whiteSpaceLengthAt(std::string_view utf8, std::size_t i);

// Every invalid UTF-8 sequence replaced with U+FFFD and a leading byte-order mark dropped, so that any file can be
// read and every text handed on is valid UTF-8.
std::string sanitizeUtf8(std::string_view bytes);

// The text without white space at both ends: as a view into it, or as a copy.
std::string_view trimmed(std::string_view utf8);
std::string trim(std::string_view utf8);
bool isBlank(std::string_view utf8);

// Pieces split at runs of white space; empty pieces are dropped. words gives views into the text.
std::vector<std::string_view> words(std::string_view utf8);
std::vector<std::string> splitWords(std::string_view utf8);
std::size_t countWords(std::string_view utf8);
// Pieces split at every occurrence of the separator; empty pieces are kept ("a\n\nb" gives three).
std::vector<std::string> split(std::string_view text, char separator);

std::size_t codePointCount(std::string_view utf8);
// Length in UTF-16 code units, the unit of the editor's offsets.
std::size_t utf16Length(std::string_view utf8);
std::size_t utf16Length(std::u32string_view codePoints);
// The first maxUnits UTF-16 code units; a code point that would be cut in half is left out whole. The second form
// also says whether it cut.
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits);
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits, bool& truncated);
// UTF-16 code units of a text and back (a lone surrogate becomes U+FFFD).
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Full Unicode upper case in the root locale ("ß" becomes "SS").
std::string toUpper(std::string_view utf8);
// True when upper-casing (as toUpper does) leaves the text as it is: no character in it has an upper-case form.
bool isUpperCase(std::string_view utf8);
// The first count code points of a text.
std::string_view firstCodePoints(std::string_view utf8, std::size_t count);
// Lower case one code point at a time (the simple mapping), so that positions in the folded text are positions in
// the original: what case-insensitive comparisons need.
std::u32string foldCase(std::u32string_view codePoints);
std::string foldCase(std::string_view utf8);

// Columns a code point takes in a monospaced face: 2 for East Asian wide and full-width characters, else 1.
int columnWidth(char32_t c);
std::size_t columnCount(std::string_view utf8);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// Compares after lower-casing ASCII letters (file extensions).
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);
// The text with its ASCII letters lower-cased and every other byte kept (schemes, file extensions, header names).
std::string asciiLower(std::string_view text);

}  // namespace varlune::text
