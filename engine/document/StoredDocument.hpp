// The stored document: the JSON text of one object {"root": {...}} that every script's text is kept in.
//
// Writing produces exactly the text the editor writes: compact JSON as JavaScript's JSON.stringify writes it, the
// keys of each node in their fixed order, optional keys ("textFormat" when not 0, "textStyle" when not empty, on
// script and outline paragraphs) only under their condition.
//
// Reading accepts the keys of a node in any order, takes missing attributes at their defaults, ignores keys it does
// not know, and keeps every attribute it knows as read (an unknown `scriptType`, an out-of-range `outlineLevel`,
// direction, alignment, indent, detail, mode, style), so that a document the program wrote is written again byte for
// byte. It succeeds or fails as a whole.
#pragma once

#include <string>
#include <string_view>

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"

namespace varlune::document {

// Reads a stored document. The empty string is a script that has no content yet and reads as a document without
// blocks. Fails, naming the cause and where it lies, on text that is not valid JSON, on a node type that is not one
// of the nine, on a node where it cannot stand (a run among the blocks, a block inside a block), and on an
// attribute of the wrong kind (a string where a number belongs, ...).
Result<Document> readDocument(std::string_view storedText);
// The same reading; a failure names the cause alone ("not valid JSON: ...", "unknown node type \"image\" at
// root.children[3]"), without the sentence that readDocument puts around it, for where the writer is shown it.
Result<Document> readDocumentNamingCause(std::string_view storedText);

// Writes the whole tree as a stored document.
std::string writeDocument(const Document& document);
// Appends the stored form of one block (one JSON object) to `out`; used where blocks travel alone (clipboard, AI).
void appendBlockJson(std::string& out, const Block& block);

}  // namespace varlune::document
