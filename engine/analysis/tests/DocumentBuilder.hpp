// Short hand for building documents in tests: Doc{heading("INT. HALL - DAY"), character("MARY"), ...}.
#pragma once

#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <initializer_list>
#include <string_view>

namespace varlune::analysis::testing {

// Builds small screenplay documents for tests on top of the document factories. The one-word
// helpers fix a paragraph type and hand the text to para, and doc collects finished blocks in the
// order written. For tests that need the saved text and not the tree, stored passes such a
// document through writeDocument.
inline document::Block para(std::string_view type, std::string_view text) {
  return document::makeScriptParagraph(type, text);
}
inline document::Block heading(std::string_view text) { return para("heading", text); }
inline document::Block action(std::string_view text) { return para("action", text); }
inline document::Block character(std::string_view text) { return para("character", text); }
inline document::Block dialogue(std::string_view text) { return para("dialogue", text); }
inline document::Block parenthetical(std::string_view text) { return para("parenthetical", text); }
inline document::Block outline(int level, std::string_view title) { return document::makeOutline(level, title); }

// A block whose runs are given one by one.
inline document::Block withRuns(std::string_view type, std::initializer_list<document::Run> runs) {
  document::Block block = document::makeScriptParagraph(type);
  // assign replaces whatever runs the factory made, so the block holds exactly the runs given, in
  // their order and unmerged.
  block.runs.assign(runs);
  return block;
}

inline document::Document doc(std::initializer_list<document::Block> blocks) {
  document::Document document;
  document.blocks.assign(blocks);
  return document;
}

inline std::string stored(std::initializer_list<document::Block> blocks) {
  return document::writeDocument(doc(blocks));
}

}  // namespace varlune::analysis::testing
