// How the Fountain reader judges one line. Every test looks at the trimmed line; some look at its stripped form
// (emphasis marks and white space removed from both ends), so that "**INT. HOUSE**" still reads as a scene heading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::fountain {

// The trimmed line with every run of asterisks, underscores and white space removed from both ends.
std::string strippedForm(std::string_view trimmed);

// A forced heading (".WIDE SHOT": one full stop and more, but not an ellipsis) or a line whose stripped form opens with INT, EXT, EST,
// INT./EXT, INT/EXT or I/E (any case) followed by a full stop or white space.
bool isHeadingLine(std::string_view trimmed);
// ASCII letters or white space, then a colon: "Title:", "Draft date:", also "CUT TO:".
bool isKeyLine(std::string_view trimmed);
// ">THE END<".
bool isCenteredLine(std::string_view trimmed);
// A forced transition ("> FADE OUT.") or a line in capitals that ends with "TO:".
bool isTransitionLine(std::string_view trimmed);
// A character cue: forced with "@", or a line in capitals (an extension such as "(V.O.)" aside) that is no heading,
// does not end a sentence (".", "!", "?", emphasis marks looked through) and is followed by a non-empty line that is
// no heading. `lines` are the trimmed lines of the file.
bool isCueLine(const std::vector<std::string_view>& lines, std::size_t index);

}  // namespace varlune::interchange::fountain
