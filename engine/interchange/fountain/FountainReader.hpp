// Reads a Fountain file as the syntax defines it. Elements are separated by empty lines; the line that opens an
// element decides its kind (FountainSyntax.hpp) and the lines after it, up to the next empty line, belong to it:
//   - the title block at the start of the file fills the script's title page ("Title", "Credit", "Author", "Source",
//     "Draft date", "Contact", "Copyright"; values may go on in indented lines); other keys are reported;
//   - a heading, transition, section ("#" to "###", an outline paragraph of that level), synopsis ("=", an outline
//     paragraph without a marker, below the section before it) and page break ("===") take one line; a heading's
//     scene number ("#12A#") is reported and left out;
//   - a cue takes the rest of the element as its speech: parentheticals one paragraph each, dialogue lines one
//     paragraph with line breaks; a cue ending in "^" speaks beside the one before (a dual dialogue mark);
//   - action keeps its lines (line breaks) and the white space at their start; "!" forces it; centered lines
//     (">...<") are action centred on the page; lyrics ("~") are marked as sung;
//   - a line of two or more spaces keeps an empty line inside an element;
//   - notes ("[[...]]") become notes on the paragraph they stand in (its text carries their mark), boneyard
//     ("/*...*/") is left out and reported; emphasis and backslash escapes are read in every text.
// Nothing is refused and no line is dropped for what it contains. The reader walks the text without recursion.
#pragma once

#include "engine/document/Node.hpp"
#include "engine/interchange/ScriptNote.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::fountain {

struct FountainImport {
  document::Document document;
  std::optional<TitlePage> titlePage;  // when the file has a title block
  std::vector<ScriptNote> notes;       // in the order of the paragraphs that carry them
  std::vector<std::string> report;     // what was left out or changed, one line each
};

// Any bytes: invalid UTF-8 reads as U+FFFD.
FountainImport readFountainScript(std::string_view text);

// The document alone.
document::Document readFountain(std::string_view text);

}  // namespace varlune::interchange::fountain
