/*
 * Finds and appends style declarations on a block's runs by plain substring search, so a mark must
 * be spelled identically wherever it is used.
 */
#include "engine/interchange/ParagraphMarks.hpp"

#include "engine/document/NodeFactory.hpp"

namespace varlune::interchange {

bool hasMark(const document::Block& block, std::string_view mark) {
  for (const document::Run& run : block.runs) {
    // One marked run is enough: a partly marked block counts.
    if (document::isTextRun(run) && run.style.find(mark) != std::string::npos) return true;
  }
  return false;
}

void addMark(document::Block& block, std::string_view mark) {
  for (document::Run& run : block.runs) {
    if (document::isTextRun(run) && run.style.find(mark) == std::string::npos) run.style += mark;
  }
  document::syncTextFormat(block);
}

}  // namespace varlune::interchange
