// Marks a paragraph can carry that the element types do not express: the second speaker of a dual dialogue and
// sung lyrics. Each is an inline style declaration of a custom property on the paragraph's text runs: the stored
// form and the editor keep run styles as they are, a custom property changes nothing on screen, and the importers
// and exporters read it back. One mark, one declaration; a run's other declarations are left alone.
#pragma once

#include "engine/document/Node.hpp"

#include <string_view>

namespace varlune::interchange {

// The cue of the speaker who speaks beside the one before (Fountain's "^", Final Draft's <DualDialogue>).
inline constexpr std::string_view kDualDialogueMark = "--dual-dialogue: 1;";
// Lines that are sung (Fountain's "~").
inline constexpr std::string_view kLyricMark = "--lyric: 1;";

bool hasMark(const document::Block& block, std::string_view mark);
// Adds the mark to every text and comment run of the block (once) and keeps textStyle in step.
void addMark(document::Block& block, std::string_view mark);

}  // namespace varlune::interchange
