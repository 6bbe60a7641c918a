// How the Fountain reader judges the line that opens an element (the first line after an empty line, or after a
// one-line element). The writer asks the same questions, to know when an action line must be forced with "!".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::interchange::fountain {

enum class Opening {
  Action,
  ForcedAction,  // "!..."
  PageBreak,     // "===" (three or more equals signs and nothing else)
  Section,       // "# ..."
  Synopsis,      // "= ..."
  Lyric,         // "~..."
  Heading,       // ".WIDE SHOT" (not an ellipsis), or INT, EXT, EST, INT./EXT, INT/EXT, I/E then "." or a space
  Centered,      // ">THE END<"
  Transition,    // "> FADE OUT." or a line in capitals ending in "TO:"
  Cue,           // "@mary", or a line in capitals (extensions aside) with a line after it
  TitleKey,      // "Title: ...": only at the very start of the file
};

// `trimmed` is the line without surrounding white space; `lineFollows` is true when the element goes on in the
// next line (no empty line between); `atFileStart` when nothing but empty lines stands before it.
Opening openingOf(std::string_view trimmed, bool lineFollows, bool atFileStart);

// The title-page field a key names ("Title", "Credit", "Author", "Authors", "Source", "Draft date", "Date",
// "Contact", "Copyright", any case), or nothing. `line` is "Key: value"; `key` receives the key as written.
bool isTitleKeyLine(std::string_view trimmed, std::string* key = nullptr, std::string* value = nullptr);

// True when the character at `at` is not escaped by a backslash before it.
bool isUnescapedAt(std::string_view text, std::size_t at);

}  // namespace varlune::interchange::fountain
