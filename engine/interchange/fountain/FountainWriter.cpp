#include "engine/interchange/fountain/FountainWriter.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/fountain/FountainLines.hpp"
#include "engine/interchange/text/Unicode.hpp"

#include <vector>

namespace varlune::interchange::fountain {
namespace {

namespace element = document::element;

std::string titleBlock(const TitlePage& page) {
  std::vector<std::string> lines;
  const auto field = [&](std::string_view key, const std::string& value) {
    if (!value.empty()) lines.push_back(std::string(key) + value);
  };
  field("Title: ", page.title);
  field("Credit: ", page.writtenBy);
  field("Author: ", page.author);
  field("Source: ", page.basedOn);
  field("Draft date: ", page.draftDate);
  field("Copyright: ", page.copyright);
  if (!page.contactInfo.empty()) {
    const std::vector<std::string> contact = text::split(page.contactInfo, '\n');
    if (contact.size() == 1) {
      lines.push_back("Contact: " + page.contactInfo);
    } else {
      lines.push_back("Contact:");
      for (const std::string& line : contact) lines.push_back("   " + line);
    }
  }
  if (lines.empty()) return {};
  std::string block;
  for (const std::string& line : lines) block += line + "\n";
  return block + "\n";
}

std::string emphasised(const document::Run& run) {
  std::string out = run.text;
  if (out.empty()) return out;
  const bool bold = (run.format & document::format::BOLD) != 0;
  const bool italic = (run.format & document::format::ITALIC) != 0;
  const std::string_view marks = bold && italic ? "***" : bold ? "**" : italic ? "*" : "";
  out = std::string(marks) + out + std::string(marks);
  if ((run.format & document::format::UNDERLINE) != 0) out = "_" + out + "_";
  return out;
}

std::string runsText(const std::vector<document::Run>& runs) {
  std::string out;
  for (const document::Run& run : runs) {
    switch (run.type) {
      case document::RunType::Text:
      case document::RunType::InlineComment: out += emphasised(run); break;
      case document::RunType::Tab: out += run.text; break;
      case document::RunType::Linebreak: out += '\n'; break;
    }
  }
  return out;
}

std::string elementText(const document::Block& block) { return runsText(block.runs); }

// A parenthetical is written as "(" + its text without its own parentheses + ")", with the parentheses outside any
// emphasis marks: "(*whispering*)" reads back as a parenthetical, "*(whispering)*" would not, and wrapping it again
// would double the parentheses.
std::string parentheticalForm(const document::Block& block) {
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
  return "(" + text::trim(runsText(runs)) + ")";
}

// Outline and plain paragraphs have no element type; they are written, and separated, as action.
std::string_view elementType(const document::Block& block) {
  return document::isScriptParagraph(block) ? std::string_view(block.scriptType) : element::ACTION;
}

std::string elementForm(std::string_view type, const std::string& content) {
  if (type == element::HEADING || type == element::SUBHEADING) return "." + content;
  if (type == element::CHARACTER) return "@" + content;
  if (type == element::TRANSITION) return "> " + content;
  return content;
}

bool isSpeech(std::string_view type) { return type == element::DIALOGUE || type == element::PARENTHETICAL; }

std::string_view separator(std::string_view current, std::string_view previous) {
  if (isSpeech(current) && (previous == element::CHARACTER || isSpeech(previous))) return "\n";
  if (current == element::HEADING || current == element::SUBHEADING || current == element::CHARACTER ||
      current == element::TRANSITION) {
    return "\n\n";
  }
  if (current == element::ACTION && isSpeech(previous)) return "\n\n";
  return "\n";
}

std::string lastLine(const std::string& form) {
  const std::size_t feed = form.rfind('\n');
  return text::trim(feed == std::string::npos ? form : form.substr(feed + 1));
}

std::string firstLine(const std::string& form) { return text::trim(form.substr(0, form.find('\n'))); }

// True when the reader would take the last line of an action element for a character cue because the next
// element follows it on the very next line (an action in capitals, "# ACT ONE" before action, ...).
bool wouldReadAsCue(const std::string& form, const std::string& next) {
  return isCueLine({lastLine(form), firstLine(next)}, 0);
}

}  // namespace

std::string writeFountain(const document::Document& document, const TitlePage& titlePage) {
  struct Element {
    std::string_view type;
    std::string form;
  };
  std::vector<Element> elements;
  for (const document::Block& block : document.blocks) {
    const std::string content = elementText(block);
    if (text::isBlank(content)) continue;
    const std::string_view type = elementType(block);
    elements.push_back(
        Element{type, type == element::PARENTHETICAL ? parentheticalForm(block) : elementForm(type, content)});
  }
  std::string out = titleBlock(titlePage);
  for (std::size_t i = 0; i < elements.size(); i++) {
    if (i > 0) {
      std::string_view gap = separator(elements[i].type, elements[i - 1].type);
      // An empty line keeps the previous action from reading back as a cue; a cue and its speech cannot take one.
      const std::string_view previous = elements[i - 1].type;
      if (gap == "\n" && previous != element::CHARACTER && !isSpeech(previous) &&
          wouldReadAsCue(elements[i - 1].form, elements[i].form)) {
        gap = "\n\n";
      }
      out += gap;
    }
    out += elements[i].form;
  }
  return out;
}

Result<ExportedFile> exportFountain(std::string_view storedDocument, std::string_view scriptTitle,
                                    const TitlePage& titlePage) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  if (!document) return Result<ExportedFile>::failure(std::string(kConversionFailed));
  return ExportedFile{exportFileName(scriptTitle, ".fountain"), "text/plain;charset=utf-8",
                      writeFountain(*document, titlePage)};
}

}  // namespace varlune::interchange::fountain
