// The node tree of a script: one root holding top-level blocks (script paragraphs, outline paragraphs, page breaks,
// plain paragraphs), each block holding inline runs (text, comment runs, line breaks, tabs). Blocks never nest.
//
// The tree is a plain value: importers, pagination, analysis and the stored-form reader build it with ordinary
// aggregate initialisation and walk it with ordinary loops. Every attribute that the stored form carries has a field
// here, even those the program itself never changes (direction, alignment, indent, detail, mode, style), so that a
// document read and written again comes out byte for byte as it went in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/Configuration.hpp"

namespace varlune::document {

// The element types the program itself writes into `scriptType`. A stored document may hold other values; they are
// kept as they are (see isKnownScriptType).
namespace element {
inline constexpr std::string_view HEADING = "heading";
inline constexpr std::string_view SUBHEADING = "subheading";
inline constexpr std::string_view ACTION = "action";
inline constexpr std::string_view CHARACTER = "character";
inline constexpr std::string_view DIALOGUE = "dialogue";
inline constexpr std::string_view PARENTHETICAL = "parenthetical";
inline constexpr std::string_view TRANSITION = "transition";
// In the order the toolbar lists them.
inline constexpr std::string_view ALL[] = {HEADING, SUBHEADING, ACTION, CHARACTER, DIALOGUE, PARENTHETICAL, TRANSITION};
}  // namespace element

// True for the seven element types above.
bool isKnownScriptType(std::string_view scriptType);

// Text-format bits of a run. The program's own commands set only bold, italic and underline; the others arrive with
// rich text pasted from other applications and are kept unchanged.
namespace format {
inline constexpr int BOLD = 1;
inline constexpr int ITALIC = 2;
inline constexpr int STRIKETHROUGH = 4;
inline constexpr int UNDERLINE = 8;
inline constexpr int CODE = 16;
inline constexpr int SUBSCRIPT = 32;
inline constexpr int SUPERSCRIPT = 64;
inline constexpr int HIGHLIGHT = 128;
inline constexpr int LOWERCASE = 256;
inline constexpr int UPPERCASE = 512;
inline constexpr int CAPITALIZE = 1024;
}  // namespace format

// Detail bits of a run: 1 directionless, 2 unmergeable (tabs carry 2).
namespace detail {
inline constexpr int DIRECTIONLESS = 1;
inline constexpr int UNMERGEABLE = 2;
}  // namespace detail

// The palette colour a new comment run gets when none is given.
inline constexpr std::string_view DEFAULT_COMMENT_COLOR = config::DEFAULT_COMMENT_COLOR;

enum class RunType {
  Text,           // "text": plain characters
  InlineComment,  // "inline-comment": characters that carry a note mark
  Linebreak,      // "linebreak": a line break inside a paragraph; no characters of its own, reads as "\n"
  Tab,            // "tab": one tab character
};

// One inline run. Fields that a run type does not have are left at their defaults and are neither written nor read:
// a line break uses none of them; only comment runs use commentId and color.
struct Run {
  RunType type = RunType::Text;
  int detail = 0;               // detail bits; the program writes 0 (2 for tabs)
  int format = 0;               // text-format bits
  std::string mode = "normal";  // "normal" ("token" and "segmented" are kept when read)
  std::string style;            // inline style declarations, "property: value;" each
  std::string text;             // UTF-8 characters of the run; "\t" for a tab
  std::string commentId;        // inline-comment: the note's inline mark, "comment-" + UUID
  std::string color;            // inline-comment: a palette name

  bool operator==(const Run&) const = default;
};

enum class BlockType {
  ScriptParagraph,  // "script-paragraph": holds runs, has scriptType
  Outline,          // "outline": holds runs, has outlineLevel
  PageBreak,        // "page-break": holds nothing
  Paragraph,        // "paragraph": plain paragraph without an element type (pasted rich text)
};

// One top-level block.
struct Block {
  BlockType type = BlockType::ScriptParagraph;
  std::vector<Run> runs;                 // empty for a page break
  std::optional<std::string> direction;  // null, or the string read ("ltr", "rtl")
  std::string format;                    // alignment: "" as written by the program; "left", "center", ... when read
  int indent = 0;                        // indent level; 0 as written by the program
  int textFormat = 0;                    // format bits of the first text run, kept in step by the editor
  std::string textStyle;                 // style string of the first text run, kept in step by the editor
  std::string scriptType;                // script-paragraph: the element type, any string read is kept
  int outlineLevel = 0;                  // outline: 1 Act, 2 Sequence, 3 Beat; an out-of-range value read is kept

  bool operator==(const Block&) const = default;
};

// The whole tree: the root node's own attributes and its children. A document without blocks is what an empty
// stored text reads as (a script that has no content yet).
struct Document {
  std::vector<Block> blocks;
  std::optional<std::string> direction;  // root attributes, null / "" / 0 as written by the program
  std::string format;
  int indent = 0;

  bool empty() const { return blocks.empty(); }
  bool operator==(const Document&) const = default;
};

// --- Telling node kinds apart ---
inline bool isScriptParagraph(const Block& block) { return block.type == BlockType::ScriptParagraph; }
inline bool isOutline(const Block& block) { return block.type == BlockType::Outline; }
inline bool isPageBreak(const Block& block) { return block.type == BlockType::PageBreak; }
inline bool isPlainParagraph(const Block& block) { return block.type == BlockType::Paragraph; }
inline bool isCommentRun(const Run& run) { return run.type == RunType::InlineComment; }
// Text and comment runs: the runs whose characters the writer types and formats.
inline bool isTextRun(const Run& run) { return run.type == RunType::Text || run.type == RunType::InlineComment; }
// True when the block holds runs (everything but a page break).
inline bool holdsRuns(const Block& block) { return block.type != BlockType::PageBreak; }
// True when the script paragraph has the given element type.
inline bool hasScriptType(const Block& block, std::string_view scriptType) {
  return block.type == BlockType::ScriptParagraph && block.scriptType == scriptType;
}

// The "type" strings of the stored form.
std::string_view typeName(BlockType type);
std::string_view typeName(RunType type);

}  // namespace varlune::document
