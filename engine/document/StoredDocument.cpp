// Writer: a hand-rolled serialiser, because the byte-exact form (key order, JSON.stringify's escaping, optional keys)
// is the contract with the editor and a general JSON library would decide some of it for us.
// Reader: JsonValue parses the text with JSON.parse's semantics (see JsonValue.hpp); the tree is then taken apart
// node by node, failing on the first node that cannot stand, so that no part of a bad document is ever used.
#include "engine/document/StoredDocument.hpp"

#include <limits>

#include "engine/document/JsonText.hpp"
#include "engine/document/JsonValue.hpp"

namespace varlune::document {

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

// Writes no comma: the caller puts separators between members, which lets optional keys bring
// their own.
void appendKey(std::string& out, std::string_view key) {
  out += '"';
  out += key;  // keys are fixed ASCII names that need no escaping
  out += "\":";
}

// An absent direction is written as null, not left out, so the key stands on the root and on each
// block except page breaks; readDirection turns null back into an absent value.
void appendDirection(std::string& out, const std::optional<std::string>& direction) {
  appendKey(out, "direction");
  if (direction) {
    appendJsonString(out, *direction);
  } else {
    out += "null";
  }
}

// The order of the statements is the order of the keys in the output, so moving one changes the
// stored bytes. A line break has a fixed form and none of its other fields are written; a tab
// takes the long path with its detail, format, mode, style and text.
void appendRun(std::string& out, const Run& run) {
  if (run.type == RunType::Linebreak) {
    out += R"({"type":"linebreak","version":1})";
    return;
  }
  out += '{';
  appendKey(out, "detail");
  appendJsonInteger(out, run.detail);
  out += ',';
  appendKey(out, "format");
  appendJsonInteger(out, run.format);
  out += ',';
  appendKey(out, "mode");
  appendJsonString(out, run.mode);
  out += ',';
  appendKey(out, "style");
  appendJsonString(out, run.style);
  out += ',';
  appendKey(out, "text");
  appendJsonString(out, run.text);
  out += ',';
  appendKey(out, "type");
  appendJsonString(out, typeName(run.type));
  out += ",\"version\":1";
  if (run.type == RunType::InlineComment) {
    out += ',';
    appendKey(out, "commentId");
    appendJsonString(out, run.commentId);
    out += ',';
    appendKey(out, "color");
    appendJsonString(out, run.color);
  }
  out += '}';
}

// "children", "direction", "format", "indent": the head every element node shares.
template <typename Node>
void appendElementHead(std::string& out, const Node& node, const std::vector<Run>* runs, const std::vector<Block>* blocks) {
  // Node is a Document or a Block; the caller passes the list that fits and nullptr for the other.
  // Blocks go back through appendBlockJson, which calls this again with runs, and the nesting ends
  // there because runs have no children.
  appendKey(out, "children");
  out += '[';
  bool first = true;
  if (runs != nullptr) {
    for (const Run& run : *runs) {
      if (!first) out += ',';
      first = false;
      appendRun(out, run);
    }
  }
  if (blocks != nullptr) {
    for (const Block& block : *blocks) {
      if (!first) out += ',';
      first = false;
      appendBlockJson(out, block);
    }
  }
  out += "],";
  appendDirection(out, node.direction);
  out += ',';
  appendKey(out, "format");
  appendJsonString(out, node.format);
  out += ',';
  appendKey(out, "indent");
  appendJsonInteger(out, node.indent);
  // The head ends with a comma, so the caller must go on with another key; both callers write
  // "type" next.
  out += ',';
}

}  // namespace

void appendBlockJson(std::string& out, const Block& block) {
  if (block.type == BlockType::PageBreak) {
    out += R"({"type":"page-break","version":1})";
    return;
  }
  out += '{';
  appendElementHead(out, block, &block.runs, nullptr);
  appendKey(out, "type");
  appendJsonString(out, typeName(block.type));
  out += ",\"version\":1";
  const bool plain = block.type == BlockType::Paragraph;
  // A plain paragraph carries both text keys even when they are 0 and empty. On a script paragraph
  // or outline each is tested separately: format 1 with an empty style writes "textFormat":1 and
  // no "textStyle".
  if (plain || block.textFormat != 0) {
    out += ',';
    appendKey(out, "textFormat");
    appendJsonInteger(out, block.textFormat);
  }
  if (plain || !block.textStyle.empty()) {
    out += ',';
    appendKey(out, "textStyle");
    appendJsonString(out, block.textStyle);
  }
  if (block.type == BlockType::ScriptParagraph) {
    out += ',';
    appendKey(out, "scriptType");
    appendJsonString(out, block.scriptType);
  } else if (block.type == BlockType::Outline) {
    out += ',';
    appendKey(out, "outlineLevel");
    appendJsonInteger(out, block.outlineLevel);
  }
  out += '}';
}

// The reserve is only a capacity hint: 100 blocks ask for 64 + 19200 = 19264 bytes, and a longer
// text still grows the string.
std::string writeDocument(const Document& document) {
  std::string out;
  // Roughly 150 bytes per block of a typical script; one allocation up front for long scripts.
  out.reserve(64 + document.blocks.size() * 192);
  out += "{\"root\":{";
  appendElementHead(out, document, nullptr, &document.blocks);
  out += "\"type\":\"root\",\"version\":1}}";
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

namespace {

using Json = JsonValue;

// Thrown inside the reader only, turned into a failed Result at its boundary.
struct ReadError {
  // When raised through fail, it already holds the node's path; readWithCause only puts its prefix
  // in front.
  std::string message;
};

// Where a node lies, as "root.children[3].children[1]"; spelled out only when reading fails.
struct Where {
  // Points at a Where on the stack of the calling reader, null for the root. It holds only while
  // that reader is running, so a Where must not be kept beyond the call it is passed to.
  const Where* parent = nullptr;
  std::size_t index = 0;  // among the parent's children

  std::string text() const {
    return parent == nullptr ? "root" : parent->text() + ".children[" + std::to_string(index) + "]";
  }
};

// Being noreturn, it may stand as the last statement of a reader that returns a value, and code
// after a failed check can rely on the check.
[[noreturn]] void fail(const Where& where, const std::string& what) { throw ReadError{what + " at " + where.text()}; }

// The node must already be known to be an object: readRoot checks the outer one, and readType
// checks each node before its other keys are read. nullptr means that the key is missing.
Json* member(Json& node, const char* key) { return node.find(key); }

// Only a missing key gives the fallback; a value of the wrong kind fails instead of being
// replaced. The range is tested before the cast, so with a 32-bit int 2147483648 is refused and
// not wrapped into a negative number.
int readInteger(Json& node, const char* key, int fallback, const Where& where) {
  Json* value = member(node, key);
  if (value == nullptr) return fallback;
  // JSON.stringify never writes 1.0, but other writers may; a whole number is still an integer.
  if (value->isInteger() && value->integer() >= std::numeric_limits<int>::min() &&
      value->integer() <= std::numeric_limits<int>::max()) {
    return static_cast<int>(value->integer());
  }
  fail(where, "\"" + std::string(key) + "\" is not an integer (or too large)");
}

// The text is moved out of the parsed tree to spare a copy of long runs, so a key should be read
// only once.
std::string readString(Json& node, const char* key, std::string_view fallback, const Where& where) {
  Json* value = member(node, key);
  if (value == nullptr) return std::string(fallback);
  if (!value->isString()) fail(where, "\"" + std::string(key) + "\" is not a string");
  return std::move(value->string());
}

std::optional<std::string> readDirection(Json& node, const Where& where) {
  Json* value = member(node, "direction");
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->isString()) fail(where, "\"direction\" is neither null nor a string");
  return std::move(value->string());
}

// Comes first for every node, as it also proves that the node is an object. It returns a copy,
// which the callers still need for their error messages.
std::string readType(Json& node, const Where& where) {
  if (!node.isObject()) fail(where, "a node is not a JSON object");
  Json* type = member(node, "type");
  if (type == nullptr) fail(where, "a node has no \"type\"");
  if (!type->isString()) fail(where, "\"type\" is not a string");
  return type->string();
}

// The "children" array of an element node; nothing when the key is missing (an empty element).
std::vector<Json>* readChildren(Json& node, const Where& where) {
  // A null here counts as missing, unlike in readInteger and readString. The returned pointer
  // refers into the parsed tree and owns nothing.
  Json* children = member(node, "children");
  if (children == nullptr || children->isNull()) return nullptr;
  if (!children->isArray()) fail(where, "\"children\" is not an array");
  return &children->items();
}

// Matches the exact spelling. "root" is in neither this table nor runTypeOf, so the callers test
// for it separately when they word a failure.
std::optional<BlockType> blockTypeOf(std::string_view type) {
  if (type == "script-paragraph") return BlockType::ScriptParagraph;
  if (type == "outline") return BlockType::Outline;
  if (type == "page-break") return BlockType::PageBreak;
  if (type == "paragraph") return BlockType::Paragraph;
  return std::nullopt;
}

std::optional<RunType> runTypeOf(std::string_view type) {
  if (type == "text") return RunType::Text;
  if (type == "inline-comment") return RunType::InlineComment;
  if (type == "linebreak") return RunType::Linebreak;
  if (type == "tab") return RunType::Tab;
  return std::nullopt;
}

std::string unknownType(const std::string& type) { return "unknown node type \"" + type + "\""; }

Run readRun(Json& node, const Where& where) {
  const std::string type = readType(node, where);
  const auto runType = runTypeOf(type);
  if (!runType) {
    // A known type in the wrong place gets its own message, apart from a type that is not known at
    // all.
    if (blockTypeOf(type) || type == "root") fail(where, "a \"" + type + "\" node stands inside a paragraph");
    fail(where, unknownType(type));
  }
  Run run;
  run.type = *runType;
  // Nothing else of a line break is read, just as appendRun writes nothing else of it.
  if (run.type == RunType::Linebreak) return run;
  const bool tab = run.type == RunType::Tab;
  // A tab that lacks these keys gets the tab's own detail and a "\t" as text, so that it is
  // written back as a complete node.
  run.detail = readInteger(node, "detail", tab ? detail::UNMERGEABLE : 0, where);
  run.format = readInteger(node, "format", 0, where);
  run.mode = readString(node, "mode", "normal", where);
  run.style = readString(node, "style", "", where);
  run.text = readString(node, "text", tab ? "\t" : "", where);
  if (run.type == RunType::InlineComment) {
    run.commentId = readString(node, "commentId", "", where);
    run.color = readString(node, "color", DEFAULT_COMMENT_COLOR, where);
  }
  return run;
}

Block readBlock(Json& node, const Where& where) {
  const std::string type = readType(node, where);
  const auto blockType = blockTypeOf(type);
  if (!blockType) {
    if (runTypeOf(type) || type == "root") fail(where, "a \"" + type + "\" node stands among the blocks");
    fail(where, unknownType(type));
  }
  Block block;
  block.type = *blockType;
  // Any children or attributes on a page break are ignored, matching its fixed written form.
  if (block.type == BlockType::PageBreak) return block;
  if (auto* children = readChildren(node, where)) {
    block.runs.reserve(children->size());
    for (std::size_t i = 0; i < children->size(); ++i) {
      // The temporary Where lives until this statement ends, which covers the whole reading of the
      // child.
      block.runs.push_back(readRun((*children)[i], Where{&where, i}));
    }
  }
  block.direction = readDirection(node, where);
  block.format = readString(node, "format", "", where);
  block.indent = readInteger(node, "indent", 0, where);
  // A missing key reads as 0, the value for which the writer leaves it out on script and outline
  // paragraphs, so the absence survives a round trip.
  block.textFormat = readInteger(node, "textFormat", 0, where);
  block.textStyle = readString(node, "textStyle", "", where);
  if (block.type == BlockType::ScriptParagraph) {
    block.scriptType = readString(node, "scriptType", element::ACTION, where);
  } else if (block.type == BlockType::Outline) {
    block.outlineLevel = readInteger(node, "outlineLevel", 1, where);
  }
  return block;
}

Document readRoot(Json& json) {
  // These two failures come before there is a node to point at, so they are thrown without a path.
  if (!json.isObject()) throw ReadError{"it is not a JSON object"};
  Json* root = member(json, "root");
  if (root == nullptr) throw ReadError{"it has no \"root\" key"};
  const Where where;
  const std::string type = readType(*root, where);
  if (type != "root") {
    if (blockTypeOf(type) || runTypeOf(type)) fail(where, "the root is a \"" + type + "\" node");
    fail(where, unknownType(type));
  }
  Document document;
  // A failure in any child throws out of this loop and the partly filled document is discarded.
  if (auto* children = readChildren(*root, where)) {
    document.blocks.reserve(children->size());
    for (std::size_t i = 0; i < children->size(); ++i) {
      document.blocks.push_back(readBlock((*children)[i], Where{&where, i}));
    }
  }
  document.direction = readDirection(*root, where);
  document.format = readString(*root, "format", "", where);
  document.indent = readInteger(*root, "indent", 0, where);
  return document;
}

// Reading, with the words put before the cause of a refusal.
Result<Document> readWithCause(std::string_view storedText, std::string_view jsonPrefix, std::string_view nodePrefix) {
  // Must come before parsing, since empty text is not valid JSON and would be refused.
  if (storedText.empty()) return Document{};
  auto json = parseJson(storedText);
  if (!json) return Result<Document>::failure(std::string(jsonPrefix) + "not valid JSON: " + json.error());
  // Catches ReadError alone; other exceptions, such as a failed allocation, pass through to the
  // caller.
  try {
    return readRoot(json.value());
  } catch (const ReadError& error) {
    return Result<Document>::failure(std::string(nodePrefix) + error.message);
  }
}

}  // namespace

// An unknown "image" node as the fourth block gives: the stored document cannot be read: unknown
// node type "image" at root.children[3].
Result<Document> readDocument(std::string_view storedText) {
  return readWithCause(storedText, "the stored document is ", "the stored document cannot be read: ");
}

Result<Document> readDocumentNamingCause(std::string_view storedText) { return readWithCause(storedText, "", ""); }

}  // namespace varlune::document
