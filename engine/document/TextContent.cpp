/*
 * Reads runs as characters, a line break as "\n" whatever its text field holds.
 */
#include "engine/document/TextContent.hpp"

#include "engine/common/Text.hpp"

namespace varlune::document {

std::string_view runText(const Run& run) {
  if (run.type == RunType::Linebreak) return "\n";
  return run.text;
}

std::string blockText(const Block& block) {
  std::string text;
  for (const Run& run : block.runs) text += runText(run);
  return text;
}

bool isSceneHeading(const Block& block) {
  if (!hasScriptType(block, element::HEADING)) return false;
  // Stops at the first run that is not blank, without joining the runs; a heading without runs
  // gives false.
  for (const Run& run : block.runs) {
    if (!text::isBlank(runText(run))) return true;
  }
  return false;
}

}  // namespace varlune::document
