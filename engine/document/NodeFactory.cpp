/*
 * Builds blocks, runs and the starting document as plain values, setting only the fields that
 * differ from the defaults in Node.hpp. It also derives the formatting that a block repeats from
 * its runs, and the block that follows when Enter is pressed.
 */
#include "engine/document/NodeFactory.hpp"

#include "engine/document/Outline.hpp"

namespace varlune::document {

Block makeScriptParagraph(std::string_view scriptType) {
  Block block;
  block.type = BlockType::ScriptParagraph;
  block.scriptType = std::string(scriptType);
  return block;
}

// Empty text adds no run, so a block made here never holds an empty one.
Block makeScriptParagraph(std::string_view scriptType, std::string_view text) {
  Block block = makeScriptParagraph(scriptType);
  if (!text.empty()) block.runs.push_back(makeText(text));
  return block;
}

Block makeOutline(int level) {
  Block block;
  block.type = BlockType::Outline;
  block.outlineLevel = level;
  return block;
}

Block makeOutline(int level, std::string_view title) {
  Block block = makeOutline(level);
  std::string text(outlineMarker(level));
  text += title;
  if (!text.empty()) block.runs.push_back(makeText(text));
  return block;
}

Block makePageBreak() {
  Block block;
  block.type = BlockType::PageBreak;
  return block;
}

Block makeParagraph() {
  Block block;
  block.type = BlockType::Paragraph;
  return block;
}

Run makeText(std::string_view text, int formatBits) {
  Run run;
  run.type = RunType::Text;
  run.format = formatBits;
  run.text = std::string(text);
  return run;
}

Run makeComment(std::string_view text, std::string_view commentId, std::string_view color) {
  Run run = makeText(text);
  run.type = RunType::InlineComment;
  run.commentId = std::string(commentId);
  run.color = std::string(color);
  return run;
}

Run makeLinebreak() {
  Run run;
  run.type = RunType::Linebreak;
  return run;
}

// These are the values fitForEditor demands of a tab, so it leaves this run unchanged.
Run makeTab() {
  Run run;
  run.type = RunType::Tab;
  run.detail = detail::UNMERGEABLE;
  run.text.assign(1, '\t');
  return run;
}

// Holds one action paragraph without runs, so empty() is false, unlike for a default Document.
Document makeEmptyScript() {
  Document document;
  document.blocks.push_back(makeScriptParagraph(element::ACTION));
  return document;
}

// Clears first, so a block without text or comment runs ends with 0 and "". Line breaks and tabs
// are passed over.
void syncTextFormat(Block& block) {
  block.textFormat = 0;
  block.textStyle.clear();
  for (const Run& run : block.runs) {
    if (isTextRun(run)) {
      block.textFormat = run.format;
      block.textStyle = run.style;
      return;
    }
  }
}

// The new block has no runs, and indent is not carried over. After an outline or a page break,
// writing goes on in an action paragraph.
Block blockAfterEnter(const Block& block, const Run* caretRun) {
  switch (block.type) {
    case BlockType::ScriptParagraph: {
      Block next = makeScriptParagraph(block.scriptType);
      next.direction = block.direction;
      return next;
    }
    case BlockType::Paragraph: {
      Block next = makeParagraph();
      next.format = block.format;
      next.direction = block.direction;
      // With no runs yet, only these fields hold the caret's formatting; syncTextFormat would
      // clear them. caretRun may be null.
      if (caretRun != nullptr && isTextRun(*caretRun)) {
        next.textFormat = caretRun->format;
        next.textStyle = caretRun->style;
      }
      return next;
    }
    case BlockType::Outline:
    case BlockType::PageBreak:
      break;
  }
  return makeScriptParagraph(element::ACTION);
}

}  // namespace varlune::document
