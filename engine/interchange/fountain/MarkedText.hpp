// Fountain's inline marks with backslash escapes, both ways. Reading: ***bold italic***, **bold**, *italic* and
// _underline_ as in EmphasisParser, where a backslash before an ASCII punctuation character makes that character
// plain text ("\*" is an asterisk, "\\" a backslash). Writing: the characters the reader would take as syntax are
// escaped, so that any text reads back as it was written.
#pragma once

#include "engine/document/Node.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::fountain {

// True when a backslash before c escapes it.
bool isEscapable(char c);

// The text runs of a written text; an empty text gives none.
std::vector<document::Run> parseMarkedText(std::string_view text, int format = 0);
// The text without its marks and escapes (title-page values).
std::string plainMarkedText(std::string_view text);
// The text with escapes removed and marks kept as characters (notes).
std::string unescaped(std::string_view text);

// A run's characters escaped for writing: backslashes, asterisks and underscores.
std::string escapedCharacters(std::string_view text);
// The last pass over a written line: a "/" beside an asterisk (a boneyard's "/*" or "*/") and doubled brackets (a
// note's "[[" or "]]") are escaped, whichever runs they came from.
std::string guardedLine(std::string_view line);

}  // namespace varlune::interchange::fountain
