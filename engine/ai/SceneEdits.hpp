// Putting parsed lines into a document that no editor has open (the writer switched scripts while the request ran):
// the same edits the editor makes, on the stored tree. New scenes go after the last block; a new version of a scene
// replaces everything from its scene heading up to the next scene heading (outline paragraphs and page breaks in
// that range too).
#pragma once

#include "engine/ai/ReplyParser.hpp"
#include "engine/document/Node.hpp"

#include <vector>

namespace varlune::ai {

// A script paragraph of the line's type holding one plain text run.
document::Block paragraphOf(const ParsedLine& line);

void appendLines(document::Document& document, const std::vector<ParsedLine>& lines);
// sceneIndex counts scene headings from 0; false (and no change) when there is no such heading.
bool replaceScene(document::Document& document, int sceneIndex, const std::vector<ParsedLine>& lines);

}  // namespace varlune::ai
