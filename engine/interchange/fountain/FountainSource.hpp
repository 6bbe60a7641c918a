// The first pass of the Fountain reader: the text as lines, with what spans lines taken out. A boneyard
// ("/* ... */", across any lines) is left out and remembered for the import report; a note ("[[ ... ]]", across
// lines but not across an empty line) is taken out of its line and remembered with it. Both honour backslash
// escapes, and an opening mark without its closing mark is plain text. A line that held only a note or a boneyard
// is dropped as a line (its notes go to the line before, or after when none is before), so cutting text never
// splits an element in two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::fountain {

struct SourceLine {
  std::string text;            // without its line feed and carriage return, notes and boneyard taken out
  std::vector<std::string> notes;  // the notes that stood in it, unescaped and trimmed
};

struct FountainSource {
  std::vector<SourceLine> lines;
  std::vector<std::string> boneyard;    // the passages left out, in order
  std::vector<std::string> strayNotes;  // notes in a file without a line of text
};

// `text` is valid UTF-8.
FountainSource readSource(std::string_view text);

}  // namespace varlune::interchange::fountain
