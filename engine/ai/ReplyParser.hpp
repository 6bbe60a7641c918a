// Reads the model's tagged-line answer into screenplay paragraphs. Tolerant by design: a model that wraps a long
// line, forgets a tag or invents one still gives usable paragraphs, and what cannot be placed is dropped rather
// than guessed at.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace varlune::ai {

struct ParsedLine {
  std::string type;     // an element type ("heading", "action", ...)
  std::string content;  // never empty

  bool operator==(const ParsedLine&) const = default;
};

// 1. Each line is trimmed; blank lines are skipped.
// 2. "[" capital letters A-Z "]" optional blanks and the rest is a tagged line when the letters are a known tag
//    (PARENTHETICAL is read as PAREN); its content is the rest, trimmed. An unknown tag is logged, and the line is
//    untagged.
// 3. A tagged line with content becomes a paragraph; one without content is dropped.
// 4. An untagged line joins the last paragraph after one blank; before any paragraph it is dropped.
std::vector<ParsedLine> parseReply(std::string_view reply);

// What the log reports about a parsed answer (the lines are used either way): "No valid tagged lines found",
// "Line {n}: DIALOGUE without preceding CHARACTER", "Line {n}: PAREN without preceding CHARACTER".
std::vector<std::string> validationIssues(const std::vector<ParsedLine>& lines);

nlohmann::ordered_json toJson(const std::vector<ParsedLine>& lines);
// Lines handed back through the bridge; entries with an unknown type or no content are refused.
bool linesFromJson(const nlohmann::ordered_json& array, std::vector<ParsedLine>& lines);

}  // namespace varlune::ai
