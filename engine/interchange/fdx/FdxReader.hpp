// Reads Final Draft (.fdx) files: XML whose <Content> holds <Paragraph Type="..."> elements with <Text> runs.
//
// The file is checked before it is parsed (size cap, extension) and validated after (root element, content
// section, paragraphs), and every refusal has its own message. Only the element types and the plain text are kept;
// styles, scene numbers, notes and the file's title page are not read.
//
// Safety: the size is checked before a byte is parsed; pugixml never loads external entities or DTDs, and the
// reader expands only the five predefined entities and character references (a document type declaration is
// skipped, its entity declarations have no effect), so no input can reach outside the file or make the parser's
// memory grow beyond a small multiple of the file. The parser and the reader walk the tree without recursion, so
// any nesting depth that fits in the size cap is read.
//
// Real Final Draft files split a paragraph's text into several <Text> runs wherever the style changes, often inside
// a word ("Ruzesaw, " "wapor" "."); the runs are joined as they stand, without anything between them. A dual
// dialogue is a <DualDialogue> block inside a "General" paragraph: its inner paragraphs are read one by one, and the
// text of an inner paragraph belongs to it alone, never also to the paragraph around it. A line feed inside a text
// is a line break inside the paragraph, and so is an empty <Text/> between two runs.
#pragma once

#include "engine/document/Node.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varlune::interchange::fdx {

struct FdxError {
  enum class Kind { Validation, Parse };
  Kind kind = Kind::Validation;
  std::string code;  // parse errors only: "XML_PARSE_ERROR" or "NO_CONTENT"
  std::string message;

  // "FDXValidationError" or "FDXParseError".
  std::string_view name() const { return kind == Kind::Validation ? "FDXValidationError" : "FDXParseError"; }
};

struct FdxImport {
  document::Document document;
  std::vector<std::string> warnings;  // unknown types, cut texts, skipped paragraphs (the caller reports them)
};

// Checks a chosen file before it is read: at most FDX_MAX_FILE_SIZE bytes, a name ending in ".fdx" (any case).
std::optional<FdxError> checkFdxFile(std::string_view fileName, std::uintmax_t sizeInBytes);

// Reads the text of an FDX file (the size check comes first: a text above the cap is refused unparsed).
std::variant<FdxImport, FdxError> readFdx(std::string_view fileText);

// The element type a paragraph Type becomes; nothing for a type the reader does not know (read as action).
std::optional<std::string_view> elementTypeFor(std::string_view fdxType);

}  // namespace varlune::interchange::fdx
