// The form of a stored document that the editor is handed. The engine's reader alone decides whether a stored
// document can be used: what it refuses is refused as a whole, and what it accepts is completed (attributes that are
// missing take their defaults, a paragraph without "scriptType" is an action) and written again as the program
// writes it, so the editor only ever reads text in its own form and never has to refuse what the engine accepted.
//
// Values that the editor cannot hold are replaced by the editor's own, and nothing else changes; no character of the
// text is dropped:
// - a text mode other than "normal", "token" and "segmented" becomes "normal";
// - a writing direction other than "ltr" and "rtl" becomes none (null);
// - a block alignment other than "left", "start", "center", "right", "end" and "justify" becomes none ("");
// - a tab whose characters are not one tab character becomes a text run that holds them; a tab is always
//   unmergeable (detail 2) in the normal mode.
// A document already in the editor's form comes out byte for byte as it went in.
#pragma once

#include <string>
#include <string_view>

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"

namespace varlune::document {

// Replaces the values the editor cannot hold (see above), in place.
void fitForEditor(Document& document);

// Reads a stored document and writes it again in the editor's form. The empty string (a script without content)
// stays empty. A refusal names the cause alone, without a sentence around it ("unknown node type \"image\" at
// root.children[3]", "not valid JSON: ..."), as the writer is shown it.
Result<std::string> editorForm(std::string_view storedText);

}  // namespace varlune::document
