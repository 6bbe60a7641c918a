// Reads Fountain text into a script. The reader is forgiving and line-based: every non-empty line becomes one
// paragraph, typed by what the line looks like; nothing is refused. Lines that open a note ("[[") or a boneyard
// ("/*") are dropped; the title block arrives as action paragraphs (the script's title page is not filled from the
// file).
#pragma once

#include "engine/document/Node.hpp"

#include <string_view>

namespace varlune::interchange::fountain {

// The document of a Fountain text (any bytes; invalid UTF-8 reads as U+FFFD). No paragraph gives a document
// without blocks. Also builds the sample script of a new workspace.
document::Document readFountain(std::string_view text);

}  // namespace varlune::interchange::fountain
