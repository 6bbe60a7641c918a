/*
 * Splits a reply into lines, reads a leading bracketed tag from each, and collects typed
 * paragraphs that can be checked and passed through JSON. parseReply drives the reading:
 * readTagged decides whether a line opens a paragraph, and other text extends the last one kept.
 * validationIssues only reports on the order of paragraphs and changes nothing. linesFromJson
 * applies the non-empty content rule again to lines that come from outside.
 */
#include "engine/ai/ReplyParser.hpp"

#include "engine/common/Log.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/Node.hpp"

#include <optional>

namespace varlune::ai {
namespace {

struct ReplyTag {
  std::string_view tag;
  std::string_view scriptType;
};

// Two tags may share a type, as PAREN and PARENTHETICAL do. Matching is exact, so the tags must
// consist of capitals A-Z, the only letters readTagged scans.
constexpr ReplyTag kReplyTags[] = {
    {"HEADING", document::element::HEADING},       {"SUBHEADING", document::element::SUBHEADING},
    {"ACTION", document::element::ACTION},         {"CHARACTER", document::element::CHARACTER},
    {"DIALOGUE", document::element::DIALOGUE},     {"PAREN", document::element::PARENTHETICAL},
    {"PARENTHETICAL", document::element::PARENTHETICAL}, {"TRANSITION", document::element::TRANSITION},
};

std::optional<std::string_view> typeOfTag(std::string_view tag) {
  for (const ReplyTag& entry : kReplyTags) {
    if (entry.tag == tag) return entry.scriptType;
  }
  return std::nullopt;
}

struct TaggedLine {
  std::string_view type;
  std::string content;
};

// A line of the form "[TAG] rest" with a known tag.
std::optional<TaggedLine> readTagged(std::string_view line) {
  // Three characters is the shortest possible tag, as in "[A]".
  if (line.size() < 3 || line[0] != '[') return std::nullopt;
  std::size_t end = 1;
  while (end < line.size() && line[end] >= 'A' && line[end] <= 'Z') ++end;
  // Rejects "[]", an unclosed bracket, and a tag interrupted by another character: "[Heading] x"
  // stops at the "e" and counts as untagged, without a warning.
  if (end == 1 || end >= line.size() || line[end] != ']') return std::nullopt;
  std::string_view tag = line.substr(1, end - 1);
  std::optional<std::string_view> type = typeOfTag(tag);
  if (!type) {
    log::warn("[Parser]", "Unknown tag: " + std::string(tag));
    return std::nullopt;
  }
  // For "[ACTION] Rain." end is 7, so the tag is the six characters from 1 and the content starts
  // at 8. With nothing after the bracket, substr at the line's size is valid and empty.
  return TaggedLine{*type, text::trim(line.substr(end + 1))};
}

}  // namespace

std::vector<ParsedLine> parseReply(std::string_view reply) {
  std::vector<ParsedLine> lines;
  std::size_t start = 0;
  // The <= lets an empty reply or one ending in a newline run a last pass on an empty line; the
  // break below then ends the loop.
  while (start <= reply.size()) {
    std::size_t end = reply.find('\n', start);
    if (end == std::string_view::npos) end = reply.size();
    const std::string_view line = text::trimmed(reply.substr(start, end - start));
    if (!line.empty()) {
      if (std::optional<TaggedLine> tagged = readTagged(line)) {
        if (!tagged->content.empty()) lines.push_back({std::string(tagged->type), std::move(tagged->content)});
      } else if (!lines.empty()) {
        lines.back().content += ' ';
        lines.back().content += line;
      }
    }
    if (end == reply.size()) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> validationIssues(const std::vector<ParsedLine>& lines) {
  std::vector<std::string> issues;
  if (lines.empty()) issues.emplace_back("No valid tagged lines found");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& before = lines[k - 1].type;
    const std::string number = std::to_string(k + 1);
    if (lines[k].type == document::element::DIALOGUE && before != document::element::CHARACTER &&
        before != document::element::PARENTHETICAL) {
      issues.push_back("Line " + number + ": DIALOGUE without preceding CHARACTER");
    } else if (lines[k].type == document::element::PARENTHETICAL && before != document::element::CHARACTER) {
      issues.push_back("Line " + number + ": PAREN without preceding CHARACTER");
    }
  }
  // The first paragraph has no predecessor, so the loop skips it. Inserting at the front keeps the
  // issues in line order.
  if (!lines.empty() && lines[0].type == document::element::DIALOGUE) {
    issues.insert(issues.begin(), "Line 1: DIALOGUE without preceding CHARACTER");
  } else if (!lines.empty() && lines[0].type == document::element::PARENTHETICAL) {
    issues.insert(issues.begin(), "Line 1: PAREN without preceding CHARACTER");
  }
  return issues;
}

nlohmann::ordered_json toJson(const std::vector<ParsedLine>& lines) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ParsedLine& line : lines) out.push_back({{"type", line.type}, {"content", line.content}});
  return out;
}

// Appends to lines without clearing them, and entries before a refused one stay there, so the
// result is usable only when this returns true.
bool linesFromJson(const nlohmann::ordered_json& array, std::vector<ParsedLine>& lines) {
  if (!array.is_array()) return false;
  for (const auto& entry : array) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("content") ||
        !entry["content"].is_string()) {
      return false;
    }
    std::string type = entry["type"].get<std::string>();
    std::string content = entry["content"].get<std::string>();
    if (!document::isKnownScriptType(type) || content.empty()) return false;
    lines.push_back({std::move(type), std::move(content)});
  }
  return true;
}

}  // namespace varlune::ai
