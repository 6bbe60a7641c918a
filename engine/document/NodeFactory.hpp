// Building blocks and runs: the empty blocks that commands insert, the runs that importers fill, and the block that
// Enter opens after a block. Everything returns plain values in the form the program itself writes.
#pragma once

#include <string>
#include <string_view>

#include "engine/document/Node.hpp"

namespace varlune::document {

// An empty script paragraph of the given element type (any string; unknown ones are kept).
Block makeScriptParagraph(std::string_view scriptType);
// A script paragraph of the given element type holding one plain text run (no run at all for an empty text).
Block makeScriptParagraph(std::string_view scriptType, std::string_view text);
// An empty outline paragraph of the given level (the level is stored as given; see validatedLevel in Outline.hpp).
Block makeOutline(int level);
// An outline paragraph of the given level whose text is the level's marker followed by the title.
Block makeOutline(int level, std::string_view title);
Block makePageBreak();
// An empty plain paragraph.
Block makeParagraph();

// A plain text run with the given format bits.
Run makeText(std::string_view text, int formatBits = 0);
// A comment run of a note; the colour defaults to "yellow".
Run makeComment(std::string_view text, std::string_view commentId,
                std::string_view color = DEFAULT_COMMENT_COLOR);
Run makeLinebreak();
Run makeTab();

// The document of a script that has no content yet, as the editor opens it: one empty `action` paragraph.
Document makeEmptyScript();

// Sets the block's textFormat and textStyle from its first text or comment run (0 and "" when it has none), as the
// editor keeps them. Builders of documents call it after filling a block.
void syncTextFormat(Block& block);

// The block that Enter creates after `block` (the element flow may then change its element type):
// - after a script paragraph: an empty script paragraph of the same element type and direction;
// - after an outline paragraph: an empty `action` script paragraph;
// - after a plain paragraph: an empty plain paragraph with the same alignment and direction, whose textFormat and
//   textStyle are those of `caretRun` (the text run at the caret) when given;
// - after a page break: an empty `action` script paragraph.
Block blockAfterEnter(const Block& block, const Run* caretRun = nullptr);

}  // namespace varlune::document
