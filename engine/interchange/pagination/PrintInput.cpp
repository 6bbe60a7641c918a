/*
 * Walks the document's blocks once, in order, building one printable paragraph per script
 * paragraph and carrying a pending page break forward to the next one.
 */
#include "engine/interchange/pagination/PrintInput.hpp"

#include "engine/interchange/ParagraphMarks.hpp"

namespace varlune::interchange {

std::vector<PrintParagraph> printParagraphs(const document::Document& document) {
  std::vector<PrintParagraph> paragraphs;
  paragraphs.reserve(document.blocks.size());
  bool breakPending = false;
  for (const document::Block& block : document.blocks) {
    if (document::isPageBreak(block)) {
      // A flag, not a count: two breaks in a row still open one page, and a break after the last
      // script paragraph has no effect.
      breakPending = true;
      continue;
    }
    if (!document::isScriptParagraph(block)) continue;
    PrintParagraph paragraph;
    paragraph.scriptType = block.scriptType.empty() ? std::string(document::element::ACTION) : block.scriptType;
    for (const document::Run& run : block.runs) {
      if (document::isTextRun(run)) {
        paragraph.textSegments.push_back(PrintSegment{run.text, run.format});
        paragraph.fullText += run.text;
      } else if (run.type == document::RunType::Linebreak) {
        // Goes into fullText only, as does a tab's space: runs "A", tab, "B" give segments "A" and
        // "B" but fullText "A B", so offsets in the two can differ.
        paragraph.fullText += '\n';
      } else if (run.type == document::RunType::Tab) {
        paragraph.fullText += ' ';
      }
    }
    // Centred text (a title card, THE END) is an action the writer centred; other elements keep their columns.
    paragraph.centered = block.format == "center" && paragraph.scriptType == document::element::ACTION;
    paragraph.beside = paragraph.scriptType == document::element::CHARACTER && hasMark(block, kDualDialogueMark);
    paragraph.startsNewPage = breakPending;
    breakPending = false;
    paragraphs.push_back(std::move(paragraph));
  }
  return paragraphs;
}

}  // namespace varlune::interchange
