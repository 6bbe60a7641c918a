// The location of a scene is read from its heading: INT. KITCHEN - NIGHT is in KITCHEN. The rule is deliberately
// narrow (one leading word such as INT, EXT or a local equivalent, then the place up to " - "), so headings of other
// shapes (INT./EXT., I/E, PROLOGUE) name no location rather than a wrong one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::analysis {

// The location named by a trimmed heading title, as written (case kept), or nothing when the title does not have
// the shape: a word of letters (A-Z, Latin-1 À-Ö and Ø-Þ, Cyrillic А-Я, either case), an optional full stop, white
// space, then the shortest text followed by white space, a hyphen and white space, or by the end.
std::optional<std::string> locationOfHeading(std::string_view title);

}  // namespace varlune::analysis
