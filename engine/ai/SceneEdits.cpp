/*
 * Turns parsed lines into script paragraphs and puts them into the document's block list, either
 * at its end or in place of one scene.
 */
#include "engine/ai/SceneEdits.hpp"

#include "engine/document/TextContent.hpp"

#include <iterator>

namespace varlune::ai {

document::Block paragraphOf(const ParsedLine& line) {
  document::Block block;
  block.type = document::BlockType::ScriptParagraph;
  block.scriptType = line.type;
  document::Run run;
  run.text = line.content;
  block.runs.push_back(std::move(run));
  return block;
}

void appendLines(document::Document& document, const std::vector<ParsedLine>& lines) {
  for (const ParsedLine& line : lines) document.blocks.push_back(paragraphOf(line));
}

bool replaceScene(document::Document& document, int sceneIndex, const std::vector<ParsedLine>& lines) {
  auto& blocks = document.blocks;
  int seen = -1;
  auto start = blocks.end();
  for (auto it = blocks.begin(); it != blocks.end(); ++it) {
    // seen moves on only at a scene heading, so other blocks do not shift the index.
    if (document::isSceneHeading(*it) && ++seen == sceneIndex) {
      start = it;
      break;
    }
  }
  if (start == blocks.end()) return false;
  auto end = std::next(start);
  while (end != blocks.end() && !document::isSceneHeading(*end)) ++end;
  std::vector<document::Block> replacement;
  replacement.reserve(lines.size());
  // The new blocks are complete before the old ones go. With no lines the scene is simply removed.
  for (const ParsedLine& line : lines) replacement.push_back(paragraphOf(line));
  // erase invalidates start and end; the iterator it returns marks the next heading or the end of
  // the list, where the replacement belongs.
  const auto at = blocks.erase(start, end);
  blocks.insert(at, std::make_move_iterator(replacement.begin()), std::make_move_iterator(replacement.end()));
  return true;
}

}  // namespace varlune::ai
