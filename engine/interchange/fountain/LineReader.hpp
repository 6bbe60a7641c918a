// The line-based Fountain reader: every non-empty line becomes one paragraph, typed by what the line looks like;
// nothing is refused. Lines that open a note ("[[") or a boneyard ("/*") are dropped; the title block arrives as
// action paragraphs. It builds the sample script of a new workspace, whose paragraphs are laid out for exactly this
// reading; files from writers go through readFountain (FountainReader.hpp), which reads the whole syntax.
#pragma once

#include "engine/document/Node.hpp"

#include <string_view>

namespace varlune::interchange::fountain {

// The document of a Fountain text (any bytes; invalid UTF-8 reads as U+FFFD). No paragraph gives a document
// without blocks.
document::Document readFountainLines(std::string_view text);

}  // namespace varlune::interchange::fountain
