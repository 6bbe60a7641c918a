// Tagged-line text: the exchange format between a script and the language model. One paragraph per line, written
// as its tag in square brackets, a blank and the paragraph's text ("[HEADING] INT. KITCHEN - NIGHT"). Both the
// context sent with a request and the model's answer use it.
#pragma once

#include "engine/document/Node.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varlune::ai {

// The tag of an element type: HEADING, SUBHEADING, ACTION, CHARACTER, DIALOGUE, PAREN, TRANSITION; any other type
// reads as ACTION.
std::string_view tagOf(std::string_view scriptType);

// The tagged-line text of a document: one line per script paragraph whose text is not blank, in document order.
// Outline paragraphs, page breaks and plain paragraphs are left out. A line break inside a paragraph is written as
// a blank, so that a paragraph always stays one line.
std::string documentToTagged(const document::Document& document);
// The same for a stored document's text; one that cannot be read gives an empty text (logged).
std::string documentToTagged(std::string_view storedDocument);

// The tagged scenes of a text, in order: each line that begins with "[HEADING]" opens a scene, every other line
// joins the current one; lines before the first heading belong to no scene and are dropped.
std::vector<std::string> splitTaggedScenes(std::string_view text);

}  // namespace varlune::ai
