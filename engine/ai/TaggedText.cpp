/*
 * Converts between a document and its tagged lines. documentToTagged walks the blocks, flattens
 * the runs of each script paragraph to one line and puts the tag from tagOf before it;
 * splitTaggedScenes later groups such lines by heading, relying on one paragraph being one line.
 */
#include "engine/ai/TaggedText.hpp"

#include "engine/common/Log.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/StoredDocument.hpp"

namespace varlune::ai {
namespace {

// Without a blank after the bracket, so a heading line with no text opens a scene too.
constexpr std::string_view kHeadingTag = "[HEADING]";

struct TagOfType {
  std::string_view scriptType;
  std::string_view tag;
};

constexpr TagOfType kTags[] = {
    {document::element::HEADING, "HEADING"},       {document::element::SUBHEADING, "SUBHEADING"},
    {document::element::ACTION, "ACTION"},         {document::element::CHARACTER, "CHARACTER"},
    {document::element::DIALOGUE, "DIALOGUE"},     {document::element::PARENTHETICAL, "PAREN"},
    {document::element::TRANSITION, "TRANSITION"},
};

std::string paragraphText(const document::Block& block) {
  std::string text;
  for (const document::Run& run : block.runs) {
    // A line feed here would split the paragraph in two, and the second half would have no tag.
    text += run.type == document::RunType::Linebreak ? std::string_view(" ") : std::string_view(run.text);
  }
  return text;
}

}  // namespace

std::string_view tagOf(std::string_view scriptType) {
  for (const TagOfType& entry : kTags) {
    if (entry.scriptType == scriptType) return entry.tag;
  }
  return "ACTION";
}

std::string documentToTagged(const document::Document& document) {
  std::string out;
  for (const document::Block& block : document.blocks) {
    if (!document::isScriptParagraph(block) || block.scriptType.empty()) continue;
    std::string text = paragraphText(block);
    if (text::isBlank(text)) continue;
    if (!out.empty()) out += '\n';
    out += '[';
    out += tagOf(block.scriptType);
    out += "] ";
    out += text;
  }
  return out;
}

std::string documentToTagged(std::string_view storedDocument) {
  if (storedDocument.empty()) return {};
  auto read = document::readDocument(storedDocument);
  if (!read) {
    log::error("[AI Context]", "Could not parse editor content:", read.error());
    return {};
  }
  return documentToTagged(read.value());
}

std::vector<std::string> splitTaggedScenes(std::string_view text) {
  std::vector<std::string> scenes;
  bool inScene = false;
  std::size_t start = 0;
  // The <= lets a text ending in a line feed yield one last empty line, so the final scene keeps
  // that line feed.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (text::startsWith(line, kHeadingTag)) {
      scenes.emplace_back(line);
      inScene = true;
    } else if (inScene) {
      // Putting the line feed back means that the scenes joined by line feeds give the text again
      // from its first heading on.
      scenes.back() += '\n';
      scenes.back() += line;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return scenes;
}

}  // namespace varlune::ai
