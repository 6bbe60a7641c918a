/*
 * Turns a script's blocks into FDX markup, built by appending to one string. The export entry
 * point parses the stored text and hands the result to the writer, which first flattens the blocks
 * into a list of non-blank paragraphs and then turns that list into markup. The list stage comes
 * first because pairing two speeches needs to look ahead past skipped blocks and page breaks. Text
 * stays raw until it is appended, so escaping happens once, at the point of output.
 */
#include "engine/interchange/fdx/FdxWriter.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/common/Text.hpp"
#include "engine/interchange/ParagraphMarks.hpp"

#include <utility>
#include <vector>

namespace varlune::interchange::fdx {
namespace {

namespace element = document::element;

// A line break run adds a line feed whatever its own text holds; formatting on the other runs is
// dropped.
std::string plainText(const document::Block& block) {
  std::string out;
  for (const document::Run& run : block.runs) {
    out += run.type == document::RunType::Linebreak ? std::string_view("\n") : std::string_view(run.text);
  }
  return out;
}

// Only the value is escaped; the type goes out as it stands, so pass fixed labels free of markup
// characters.
void titleParagraph(std::string& out, std::string_view type, std::string_view value) {
  out += "    <Paragraph>\n      <Type>";
  out += type;
  out += "</Type>\n      <Text>";
  out += escapeXml(value);
  out += "</Text>\n    </Paragraph>\n";
}

std::string titlePageParagraphs(const TitlePage& page) {
  std::string out;
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"Title", &page.title},         {"Credit", &page.writtenBy},     {"Author", &page.author},
      {"Based On", &page.basedOn},    {"Draft Date", &page.draftDate}, {"Copyright", &page.copyright},
  };
  for (const auto& [type, value] : fields) {
    if (!value->empty()) titleParagraph(out, type, *value);
  }
  // Contact details become one paragraph per line, so "Ann\nLondon" gives two "Contact" entries,
  // after the other fields.
  if (!page.contactInfo.empty()) {
    for (const std::string& line : text::split(page.contactInfo, '\n')) titleParagraph(out, "Contact", line);
  }
  return out;
}

// Expects unescaped content. The type needs no escaping because it comes from a fixed set of plain
// names.
void contentParagraph(std::string& out, const document::Block& block, std::string_view content,
                      std::string_view indent, bool newPage) {
  out += indent;
  out += "<Paragraph Type=\"";
  out += fdxTypeFor(block);
  out += newPage ? "\" StartsNewPage=\"Yes\">\n" : "\">\n";
  out += indent;
  out += "  <Text>";
  out += escapeXml(content);
  out += "</Text>\n";
  out += indent;
  out += "</Paragraph>\n";
}

// The block pointer borrows from the document being written, so that document must stay alive and
// unchanged while the list is in use.
struct Written {
  const document::Block* block;
  std::string content;
  bool newPage = false;  // a page break stands before it
};

bool isSpeechPart(const document::Block& block) {
  return document::isScriptParagraph(block) &&
         (block.scriptType == element::DIALOGUE || block.scriptType == element::PARENTHETICAL);
}

bool isCue(const document::Block& block) {
  return document::isScriptParagraph(block) && block.scriptType == element::CHARACTER;
}

// Where the speech that starts at `cue` ends: after its parentheticals and dialogue.
std::size_t speechEnd(const std::vector<Written>& paragraphs, std::size_t cue) {
  // A cue with nothing spoken after it ends at cue + 1, so the result is always past the cue and
  // the caller's loop advances.
  std::size_t end = cue + 1;
  while (end < paragraphs.size() && isSpeechPart(*paragraphs[end].block)) end++;
  return end;
}

// The content paragraphs. Two speeches side by side (the second cue marked as speaking beside the first) go into one
// <DualDialogue> block inside a "General" paragraph, as Final Draft writes them, so that they read back side by side.
std::string contentParagraphs(const std::vector<Written>& paragraphs) {
  std::string out;
  // The header has no increment: one branch moves on by a single paragraph, the other past a whole
  // pair.
  for (std::size_t i = 0; i < paragraphs.size();) {
    // A marked cue cannot open a pair. With cues A, B (marked) and C (marked) in a row, A and B
    // are paired and C is written as an ordinary paragraph.
    const bool opensPair = isCue(*paragraphs[i].block) && !hasMark(*paragraphs[i].block, kDualDialogueMark);
    const std::size_t firstEnd = opensPair ? speechEnd(paragraphs, i) : i + 1;
    // The marked cue must follow the first speech directly; an action paragraph between them keeps
    // both speeches apart. The bounds test has to stay ahead of the indexing.
    const bool paired = opensPair && firstEnd < paragraphs.size() && isCue(*paragraphs[firstEnd].block) &&
                        hasMark(*paragraphs[firstEnd].block, kDualDialogueMark);
    if (!paired) {
      contentParagraph(out, *paragraphs[i].block, paragraphs[i].content, "    ", paragraphs[i].newPage);
      i++;
      continue;
    }
    // For cue 0, dialogue 1, marked cue 2, dialogue 3, the first speech ends at 2 and the second
    // at 4, so paragraphs 0 to 3 go inside the block.
    const std::size_t secondEnd = speechEnd(paragraphs, firstEnd);
    out += "    <Paragraph Type=\"General\">\n      <DualDialogue>\n";
    for (std::size_t j = i; j < secondEnd; j++) {
      contentParagraph(out, *paragraphs[j].block, paragraphs[j].content, "        ", paragraphs[j].newPage);
    }
    out += "      </DualDialogue>\n    </Paragraph>\n";
    i = secondEnd;
  }
  return out;
}

}  // namespace

std::string escapeXml(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    // One pass over the input keeps the ampersands of the entities just written from being escaped
    // again.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as
        // negative and be dropped. Carriage returns are dropped here too.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;  // not allowed in XML 1.0
        out += c;
    }
  }
  return out;
}

std::string_view fdxTypeFor(const document::Block& block) {
  if (!document::isScriptParagraph(block)) return "Action";
  const std::string& type = block.scriptType;
  if (type == element::HEADING) return "Scene Heading";
  if (type == element::SUBHEADING) return "General";
  if (type == element::CHARACTER) return "Character";
  if (type == element::DIALOGUE) return "Dialogue";
  if (type == element::PARENTHETICAL) return "Parenthetical";
  if (type == element::TRANSITION) return "Transition";
  return "Action";
}

std::string writeFdx(const document::Document& document, const TitlePage& titlePage) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<FinalDraft DocumentType=\"Script\" Template=\"Normal\" Version=\"1\">\n";
  out += "\n";
  if (titlePage.anyFilled()) {
    out += "  <TitlePage>\n\n";
    out += titlePageParagraphs(titlePage);
    out += "  </TitlePage>\n";
  }
  if (document.blocks.empty()) {
    out += "  <Content>\n  </Content>\n";
  } else {
    out += "  <Content>\n\n";
    std::vector<Written> paragraphs;
    bool breakPending = false;  // a page break is written as the next paragraph's StartsNewPage
    for (const document::Block& block : document.blocks) {
      if (document::isPageBreak(block)) {
        // Several breaks in a row collapse into one flag, and a break after the last paragraph
        // leaves no trace.
        breakPending = true;
        continue;
      }
      std::string content = plainText(block);
      // Skipping happens before the flag is cleared, so a break followed by a blank block still
      // reaches the next paragraph with text.
      if (text::isBlank(content)) continue;
      // A break ahead of the first written paragraph is discarded.
      paragraphs.push_back(Written{&block, std::move(content), breakPending && !paragraphs.empty()});
      breakPending = false;
    }
    out += contentParagraphs(paragraphs);
    out += "  </Content>\n";
  }
  out += "</FinalDraft>";
  return out;
}

Result<ExportedFile> exportFdx(std::string_view storedDocument, std::string_view scriptTitle,
                               const TitlePage& titlePage) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  // The reader's own error is replaced by the general conversion message.
  if (!document) return Result<ExportedFile>::failure(std::string(kConversionFailed));
  return ExportedFile{exportFileName(scriptTitle, ".fdx"), "application/xml;charset=utf-8",
                      writeFdx(*document, titlePage)};
}

}  // namespace varlune::interchange::fdx
