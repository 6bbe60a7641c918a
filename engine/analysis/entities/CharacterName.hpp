// A character cue names its speaker with extensions the writer adds for the reader: MARY (V.O.), Mary (O.S.)
// (CONT'D). Entities, statistics and completion all count these as the one character MARY.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::analysis {

// The cue trimmed, with every trailing parenthesised group removed (each optionally preceded by white space and
// holding at least one character and no closing parenthesis), trimmed again and upper-cased.
std::string normaliseCharacterName(std::string_view cue);

// The normalised name when it is a usable character name (1 to 49 UTF-16 code units), else nothing.
std::optional<std::string> characterNameOf(std::string_view cue);

}  // namespace varlune::analysis
