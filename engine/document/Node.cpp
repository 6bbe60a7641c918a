/*
 * Looks up element type names and gives the stored "type" string for each kind of block and run.
 */
#include "engine/document/Node.hpp"

#include <algorithm>

namespace varlune::document {

// The comparison is exact, so "Action" and the empty string are unknown.
bool isKnownScriptType(std::string_view scriptType) {
  return std::ranges::find(element::ALL, scriptType) != std::end(element::ALL);
}

std::string_view typeName(BlockType type) {
  switch (type) {
    case BlockType::ScriptParagraph: return "script-paragraph";
    case BlockType::Outline: return "outline";
    case BlockType::PageBreak: return "page-break";
    case BlockType::Paragraph: return "paragraph";
  }
  // Reached only by a value outside the enumerators; a new enumerator needs its own case above.
  return "paragraph";
}

std::string_view typeName(RunType type) {
  switch (type) {
    case RunType::Text: return "text";
    case RunType::InlineComment: return "inline-comment";
    case RunType::Linebreak: return "linebreak";
    case RunType::Tab: return "tab";
  }
  return "text";
}

}  // namespace varlune::document
