#include "engine/interchange/fountain/FountainWriter.hpp"

#include "engine/common/Text.hpp"
#include "engine/document/Outline.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/fountain/FountainSyntax.hpp"
#include "engine/interchange/fountain/MarkedText.hpp"

#include <vector>

namespace varlune::interchange::fountain {
namespace {

namespace element = document::element;

// --- Title block ---

std::string titleValue(std::string_view key, const std::string& value) {
  if (value.empty()) return {};
  const std::vector<std::string> lines = text::split(value, '\n');
  if (lines.size() == 1) return std::string(key) + ": " + guardedLine(escapedCharacters(value)) + "\n";
  std::string out = std::string(key) + ":\n";
  for (const std::string& line : lines) out += "   " + guardedLine(escapedCharacters(line)) + "\n";
  return out;
}

std::string titleBlock(const TitlePage& page) {
  std::string block = titleValue("Title", page.title) + titleValue("Credit", page.writtenBy) +
                      titleValue("Author", page.author) + titleValue("Source", page.basedOn) +
                      titleValue("Draft date", page.draftDate) + titleValue("Copyright", page.copyright) +
                      titleValue("Contact", page.contactInfo);
  return block.empty() ? block : block + "\n";
}

// --- Runs ---

std::string emphasised(const document::Run& run) {
  if (run.text.empty()) return {};
  std::string out = escapedCharacters(run.text);
  const bool bold = (run.format & document::format::BOLD) != 0;
  const bool italic = (run.format & document::format::ITALIC) != 0;
  const std::string_view marks = bold && italic ? "***" : bold ? "**" : italic ? "*" : "";
  out = std::string(marks) + out + std::string(marks);
  if ((run.format & document::format::UNDERLINE) != 0) out = "_" + out + "_";
  return out;
}

// A note's text inside "[[" and "]]": every bracket and backslash escaped, an empty line (which would end the note)
// written as a line of two spaces.
std::string noteForm(std::string_view note) {
  std::string content;
  for (const std::string& line : text::split(text::trim(note), '\n')) {
    std::string escaped;
    for (const char c : line) {
      if (c == '\\' || c == '[' || c == ']') escaped += '\\';
      escaped += c;
    }
    content += (content.empty() ? "" : "\n") + (text::isBlank(line) ? std::string("  ") : escaped);
  }
  return content;
}

// The runs as lines (a line break run ends a line). A note's text follows the last run it marks.
std::vector<std::string> runLines(const std::vector<document::Run>& runs, const NoteContents& notes) {
  std::vector<std::string> lines(1);
  // How much of each line is already guarded: a note is added after its line was, and is not guarded again.
  std::vector<std::size_t> guarded;
  for (std::size_t i = 0; i < runs.size(); i++) {
    const document::Run& run = runs[i];
    switch (run.type) {
      case document::RunType::Text:
      case document::RunType::InlineComment: lines.back() += emphasised(run); break;
      case document::RunType::Tab: lines.back() += run.text; break;
      case document::RunType::Linebreak: lines.emplace_back(); break;
    }
    if (!document::isCommentRun(run)) continue;
    bool lastOfNote = true;
    for (std::size_t k = i + 1; k < runs.size() && lastOfNote; k++) {
      lastOfNote = !(document::isCommentRun(runs[k]) && runs[k].commentId == run.commentId);
    }
    const auto note = notes.find(run.commentId);
    if (!lastOfNote || note == notes.end() || text::isBlank(note->second)) continue;
    guarded.resize(lines.size(), 0);
    std::string& line = lines.back();
    line = line.substr(0, guarded.back()) + guardedLine(std::string_view(line).substr(guarded.back())) + " [[" +
           noteForm(note->second) + "]]";
    guarded.back() = line.size();
  }
  guarded.resize(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); i++) {
    lines[i] = lines[i].substr(0, guarded[i]) + guardedLine(std::string_view(lines[i]).substr(guarded[i]));
  }
  return lines;
}

// Empty lines at the start and end of an element are left out (they would end it); the ones inside are kept.
std::vector<std::string> contentLines(const document::Block& block, const NoteContents& notes) {
  std::vector<std::string> lines = runLines(block.runs, notes);
  while (!lines.empty() && text::isBlank(lines.back())) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && text::isBlank(lines[first])) first++;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  return lines;
}

std::string joinedLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : std::string(separator)) + text::trim(line);
  return out;
}

// An empty line inside an element, so that it does not end it.
std::string keptLine(const std::string& line) { return text::isBlank(line) ? std::string("  ") : line; }

// --- Elements ---

enum class Kind { Heading, Cue, Speech, Transition, Action, Outline, PageBreak };

struct Element {
  Kind kind;
  std::string form;
};

std::string escapedLast(std::string line, char c) {
  if (!line.empty() && line.back() == c && isUnescapedAt(line, line.size() - 1)) line.insert(line.size() - 1, "\\");
  return line;
}

std::string actionForm(const std::vector<std::string>& lines, bool atFileStart) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); i++) {
    if (i == 0) {
      const std::string trimmed = text::trim(lines[0]);
      const bool plain = openingOf(trimmed, lines.size() > 1, atFileStart) == Opening::Action;
      out += (plain ? "" : "!") + lines[0];
    } else {
      out += "\n" + keptLine(lines[i]);
    }
  }
  return out;
}

std::string prefixedLines(const std::vector<std::string>& lines, std::string_view prefix, std::string_view suffix) {
  std::string out;
  for (const std::string& line : lines) {
    std::string content = text::trim(line);
    // A line that starts like the prefix must not lose a character to it.
    if (!content.empty() && prefix == "~" && content.front() == '~') content.insert(0, "\\");
    out += (out.empty() ? "" : "\n") + std::string(prefix) + content + std::string(suffix);
  }
  return out;
}

std::string dialogueForm(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    std::string content = text::trim(line);
    // What the reader would take for a parenthetical or a sung line inside a speech.
    if (!content.empty() && (content.front() == '(' || content.front() == '~')) content.insert(0, "\\");
    out += (out.empty() ? "" : "\n") + keptLine(content);
  }
  return out;
}

// A parenthetical is "(" + its text without its own parentheses + ")", on one line, with the parentheses outside
// any emphasis marks: "(*whispering*)" reads back as a parenthetical, "*(whispering)*" would not, and wrapping it
// again would double the parentheses.
std::string parentheticalForm(const document::Block& block, const NoteContents& notes) {
  std::vector<document::Run> runs = block.runs;
  for (document::Run& run : runs) {
    if (!document::isTextRun(run) || text::isBlank(run.text)) continue;
    // Only white space can stand before the parenthesis, so everything up to it goes.
    if (text::startsWith(text::trim(run.text), "(")) run.text.erase(0, run.text.find('(') + 1);
    break;
  }
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (!document::isTextRun(*run) || text::isBlank(run->text)) continue;
    if (text::endsWith(text::trim(run->text), ")")) run->text.erase(run->text.rfind(')'));
    break;
  }
  return "(" + joinedLines(runLines(runs, notes), " ") + ")";
}

std::string headingForm(const std::vector<std::string>& lines) {
  std::string content = escapedLast(joinedLines(lines, " "), '#');
  if (text::startsWith(content, ".")) content.insert(0, "\\");
  return "." + content;
}

std::string outlineForm(const document::Block& block, const std::vector<std::string>& lines) {
  const std::string content = joinedLines(lines, " ");
  const std::optional<int> level = document::markerLevel(plainMarkedText(content));
  if (level) return content;
  // Without a marker it is a synopsis; "=" followed by a line of them would be a page break.
  (void)block;
  return "= " + content;
}

std::optional<Element> elementOf(const document::Block& block, const NoteContents& notes, bool atFileStart,
                                 Kind previous) {
  if (document::isPageBreak(block)) return Element{Kind::PageBreak, "==="};
  const std::vector<std::string> lines = contentLines(block, notes);
  if (lines.empty()) return std::nullopt;
  if (document::isOutline(block)) return Element{Kind::Outline, outlineForm(block, lines)};
  const std::string_view type = document::isScriptParagraph(block) ? std::string_view(block.scriptType) : element::ACTION;
  const bool inSpeech = previous == Kind::Cue || previous == Kind::Speech;
  if (type == element::HEADING || type == element::SUBHEADING) return Element{Kind::Heading, headingForm(lines)};
  if (type == element::CHARACTER) {
    std::string cue = escapedLast(joinedLines(lines, " "), '^');
    if (hasMark(block, kDualDialogueMark)) cue += " ^";
    return Element{Kind::Cue, "@" + cue};
  }
  if (type == element::TRANSITION) return Element{Kind::Transition, "> " + escapedLast(joinedLines(lines, " "), '<')};
  if (type == element::PARENTHETICAL && inSpeech) return Element{Kind::Speech, parentheticalForm(block, notes)};
  if (type == element::DIALOGUE && inSpeech) {
    return Element{Kind::Speech, hasMark(block, kLyricMark) ? prefixedLines(lines, "~", "") : dialogueForm(lines)};
  }
  if (type == element::PARENTHETICAL) {
    return Element{Kind::Action, actionForm({parentheticalForm(block, notes)}, atFileStart)};
  }
  if (hasMark(block, kLyricMark)) return Element{Kind::Action, prefixedLines(lines, "~", "")};
  if (block.format == "center") {
    std::vector<std::string> centred;
    for (const std::string& line : lines) {
      if (!text::isBlank(line)) centred.push_back(line);
    }
    return Element{Kind::Action, prefixedLines(centred, ">", "<")};
  }
  return Element{Kind::Action, actionForm(lines, atFileStart)};
}

}  // namespace

std::string writeFountain(const document::Document& document, const TitlePage& titlePage, const NoteContents& notes) {
  std::string out = titleBlock(titlePage);
  const bool titled = !out.empty();
  Kind previous = Kind::Action;
  bool first = true;
  for (const document::Block& block : document.blocks) {
    const std::optional<Element> element = elementOf(block, notes, first && !titled, previous);
    if (!element) continue;
    if (!first) out += element->kind == Kind::Speech ? "\n" : "\n\n";
    out += element->form;
    previous = element->kind;
    first = false;
  }
  return out;
}

Result<ExportedFile> exportFountain(std::string_view storedDocument, std::string_view scriptTitle,
                                    const TitlePage& titlePage, const NoteContents& notes) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  if (!document) return Result<ExportedFile>::failure(std::string(kConversionFailed));
  return ExportedFile{exportFileName(scriptTitle, ".fountain"), "text/plain;charset=utf-8",
                      writeFountain(*document, titlePage, notes)};
}

}  // namespace varlune::interchange::fountain
