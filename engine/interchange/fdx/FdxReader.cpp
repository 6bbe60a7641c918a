#include "engine/interchange/fdx/FdxReader.hpp"

#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/common/Text.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/fdx/XmlEscapes.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace varlune::interchange::fdx {
namespace {

namespace element = document::element;

constexpr std::uintmax_t kMaxFileSize = static_cast<std::uintmax_t>(config::FDX_MAX_FILE_SIZE);
constexpr std::size_t kMaxParagraphLength = static_cast<std::size_t>(config::FDX_MAX_PARAGRAPH_LENGTH);

FdxError validation(std::string message) { return FdxError{FdxError::Kind::Validation, "", std::move(message)}; }
FdxError parseError(std::string code, std::string message) {
  return FdxError{FdxError::Kind::Parse, std::move(code), std::move(message)};
}

bool isNamed(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// The first element of that name at any depth below `scope`, in document order.
pugi::xml_node firstElement(const pugi::xml_node& scope, const char* name) {
  return scope.find_node([name](const pugi::xml_node& node) { return isNamed(node, name); });
}

bool isCharacterData(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Character data as written: references expanded in parsed data, CDATA sections as they stand.
void appendCharacterData(const pugi::xml_node& node, std::string& out) {
  if (node.type() == pugi::node_cdata) {
    out += node.value();
  } else {
    out += expandXmlEscapes(node.value());
  }
}

// The node after `node` in document order that still lies below `scope`, entering `node`'s children only when
// `enter` is set; a null node at the end. Walking with it needs no recursion, so nesting depth costs no stack.
pugi::xml_node nextBelow(pugi::xml_node node, const pugi::xml_node& scope, bool enter) {
  if (enter && node.first_child()) return node.first_child();
  while (node && node != scope) {
    if (pugi::xml_node sibling = node.next_sibling()) return sibling;
    node = node.parent();
  }
  return {};
}

// Visits the nodes below `scope` in document order; `visit` returns whether to enter the node's children.
template <typename Visit>
void walkBelow(const pugi::xml_node& scope, Visit visit) {
  for (pugi::xml_node node = scope.first_child(); node;) {
    const bool enter = visit(node);
    node = nextBelow(node, scope, enter);
  }
}

// All character data below a node, in order.
void appendTextContent(const pugi::xml_node& node, std::string& out) {
  walkBelow(node, [&](const pugi::xml_node& below) {
    if (isCharacterData(below)) appendCharacterData(below, out);
    return true;
  });
}

// The paragraph's own <Text> runs: those below it that do not lie inside a nested <Paragraph> (a dual dialogue's
// inner paragraphs own their text). Sets hasText when at least one was found.
void appendOwnTexts(const pugi::xml_node& paragraph, std::string& out, bool& hasText) {
  walkBelow(paragraph, [&](const pugi::xml_node& below) {
    if (below.type() != pugi::node_element || isNamed(below, "Paragraph")) return false;
    if (!isNamed(below, "Text")) return true;
    hasText = true;
    const std::size_t before = out.size();
    appendTextContent(below, out);
    // An empty run between two runs stands for a line break (files converted from Fountain mark one so).
    if (out.size() == before) out += '\n';
    return false;
  });
}

// The paragraph's character data outside nested paragraphs, for a paragraph without any <Text>.
void appendOwnContent(const pugi::xml_node& paragraph, std::string& out) {
  walkBelow(paragraph, [&](const pugi::xml_node& below) {
    if (isCharacterData(below)) appendCharacterData(below, out);
    return below.type() == pugi::node_element && !isNamed(below, "Paragraph");
  });
}

std::string paragraphText(const pugi::xml_node& paragraph) {
  std::string raw;
  bool hasText = false;
  appendOwnTexts(paragraph, raw, hasText);
  if (!hasText) appendOwnContent(paragraph, raw);
  return text::trim(text::sanitizeUtf8(raw));
}

// One text run per stretch of characters; a line feed becomes a line break and a tab a tab run, as the editor
// holds them.
document::Block buildParagraph(std::string_view scriptType, std::string_view content) {
  document::Block block = document::makeScriptParagraph(scriptType);
  std::string stretch;
  const auto flush = [&] {
    if (!stretch.empty()) block.runs.push_back(document::makeText(stretch));
    stretch.clear();
  };
  for (const char c : content) {
    if (c == '\n') {
      flush();
      block.runs.push_back(document::makeLinebreak());
    } else if (c == '\t') {
      flush();
      block.runs.push_back(document::makeTab());
    } else {
      stretch += c;
    }
  }
  flush();
  return block;
}

struct Collected {
  std::string scriptType;
  std::string text;
  bool beside = false;   // the second cue of a dual dialogue
  bool newPage = false;  // the paragraph starts a new page: a page break stands before it in the document
};

// True for a cue inside a <DualDialogue> block that is not the block's first cue: it speaks beside the one before.
bool speaksBeside(const pugi::xml_node& paragraph) {
  pugi::xml_node block = paragraph.parent();
  while (block && !isNamed(block, "DualDialogue")) block = block.parent();
  if (!block) return false;
  const pugi::xml_node firstCue = block.find_node([](const pugi::xml_node& node) {
    return isNamed(node, "Paragraph") && std::string_view(node.attribute("Type").value()) == "Character";
  });
  return firstCue && firstCue != paragraph;
}

// What the file holds that the document keeps in another form or leaves out, for the import report.
struct Tally {
  int sceneNumbers = 0;
  int shots = 0;
  int general = 0;
  int dual = 0;
  int revisions = 0;
  int pageBreaks = 0;
  bool newPagePending = false;  // an empty paragraph that starts a new page passes its break on to the next one
};

// The paragraph types whose template starts them on a new page (<ElementSettings> with a ParagraphSpec of
// StartsNewPage="Yes": acts, in a multi-camera template).
std::vector<std::string> typesStartingPages(const pugi::xml_document& xml) {
  struct Walker : pugi::xml_tree_walker {
    std::vector<std::string> types;
    bool for_each(pugi::xml_node& node) override {
      if (isNamed(node, "ElementSettings") &&
          std::string_view(node.child("ParagraphSpec").attribute("StartsNewPage").value()) == "Yes") {
        types.push_back(expandXmlEscapes(node.attribute("Type").value()));
      }
      return true;
    }
  } walker;
  xml.root().traverse(walker);
  return walker.types;
}

// Whether a paragraph starts a new page: its own StartsNewPage, or else its type's template.
bool startsNewPage(const pugi::xml_node& paragraph, const std::vector<std::string>& typesStartingPage) {
  const pugi::xml_attribute own = paragraph.attribute("StartsNewPage");
  if (own) return std::string_view(own.value()) == "Yes";
  const std::string type = expandXmlEscapes(paragraph.attribute("Type").value());
  return std::find(typesStartingPage.begin(), typesStartingPage.end(), type) != typesStartingPage.end();
}

void warn(FdxImport& import, std::string message) { import.warnings.push_back(std::move(message)); }

void collect(const pugi::xml_node& paragraph, FdxImport& import, std::vector<Collected>& paragraphs, Tally& tally,
             const std::vector<std::string>& typesStartingPage) {
  const pugi::xml_attribute typeAttribute = paragraph.attribute("Type");
  if (!typeAttribute) return;
  const bool newPage = startsNewPage(paragraph, typesStartingPage) || tally.newPagePending;
  tally.newPagePending = newPage;
  if (!std::string_view(paragraph.attribute("Number").value()).empty() ||
      !std::string_view(paragraph.attribute("SceneNumber").value()).empty()) {
    tally.sceneNumbers++;
  }
  for (const pugi::xml_node& run : paragraph.children("Text")) {
    const std::string_view revision = run.attribute("RevisionID").value();
    if (!revision.empty() && revision != "0") tally.revisions++;
  }
  try {
    const std::string type = expandXmlEscapes(typeAttribute.value());
    std::string content = paragraphText(paragraph);
    if (content.empty()) return;
    bool truncated = false;
    content = text::truncateUtf16(content, kMaxParagraphLength, truncated);
    if (truncated) {
      warn(import, "Paragraph text exceeds " + std::to_string(kMaxParagraphLength) +
                       " characters, truncating. Type: " + type);
    }
    const std::optional<std::string_view> scriptType = elementTypeFor(type);
    if (!scriptType) warn(import, "Unknown paragraph type: " + type + ", treating as Action");
    const bool beside = type == "Character" && speaksBeside(paragraph);
    tally.dual += beside ? 1 : 0;
    tally.shots += type == "Shot" ? 1 : 0;
    tally.general += type == "General" ? 1 : 0;
    paragraphs.push_back(
        Collected{std::string(scriptType.value_or(element::ACTION)), std::move(content), beside, newPage});
    tally.newPagePending = false;
  } catch (const std::exception& error) {
    warn(import, std::string("Error parsing paragraph, skipping: ") + error.what());
  }
}

std::string counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void report(FdxImport& import, const Tally& tally, const pugi::xml_document& xml) {
  if (tally.dual > 0) warn(import, counted(tally.dual, "dual dialogue kept", "dual dialogues kept"));
  if (tally.pageBreaks > 0) {
    warn(import, counted(tally.pageBreaks, "page break kept where a paragraph starts a new page",
                         "page breaks kept where paragraphs start a new page"));
  }
  if (tally.shots > 0) warn(import, counted(tally.shots, "shot read as a scene heading", "shots read as scene headings"));
  if (tally.general > 0) warn(import, counted(tally.general, "general paragraph read as action", "general paragraphs read as action"));
  if (tally.sceneNumbers > 0) warn(import, counted(tally.sceneNumbers, "scene number left out", "scene numbers left out"));
  int notes = 0;
  for (pugi::xml_node note = firstElement(xml, "ScriptNote"); note; note = note.next_sibling("ScriptNote")) notes++;
  if (notes > 0) warn(import, counted(notes, "script note left out", "script notes left out"));
  if (tally.revisions > 0) warn(import, "revision marks left out");
}

std::variant<FdxImport, FdxError> read(std::string_view fileText) {
  if (fileText.size() > kMaxFileSize) return *checkFdxFile(".fdx", fileText.size());
  if (text::isBlank(fileText)) return validation("Empty file content");

  pugi::xml_document xml;
  // A run made only of a space (<Text> </Text>) is text, so white-space-only character data that is an element's only
  // child is kept. References are expanded by expandXmlEscapes, which drops "&#0;" alone where the parser would end
  // the text there.
  constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_escapes;
  const pugi::xml_parse_result parsed =
      xml.load_buffer(fileText.data(), fileText.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed) {
    const std::string description = parsed.description() ? parsed.description() : "";
    std::string message = description.empty() ? "Unknown XML parsing error"
                                              : description + " at offset " + std::to_string(parsed.offset);
    return parseError("XML_PARSE_ERROR", "XML parsing error: " + message);
  }
  if (!firstElement(xml, "FinalDraft")) return validation("Invalid FDX file: Missing FinalDraft root element");
  pugi::xml_node content = firstElement(xml, "Content");
  if (!content) return validation("Invalid FDX file: Missing Content section");
  if (!firstElement(content, "Paragraph")) {
    return validation("Invalid FDX file: No Paragraph elements found in Content section");
  }

  FdxImport import;
  std::vector<Collected> paragraphs;
  // Document order, at any depth: a paragraph and then the paragraphs nested in it.
  struct Walker : pugi::xml_tree_walker {
    FdxImport* import = nullptr;
    std::vector<Collected>* paragraphs = nullptr;
    Tally tally;
    std::vector<std::string> typesStartingPage;
    bool for_each(pugi::xml_node& node) override {
      if (isNamed(node, "Paragraph")) collect(node, *import, *paragraphs, tally, typesStartingPage);
      return true;
    }
  } walker;
  walker.typesStartingPage = typesStartingPages(xml);
  walker.import = &import;
  walker.paragraphs = &paragraphs;
  content.traverse(walker);

  if (paragraphs.empty()) return parseError("NO_CONTENT", "No valid content found in FDX file");
  for (const Collected& paragraph : paragraphs) {
    // A break before the first paragraph would only open the script with an empty page.
    if (paragraph.newPage && !import.document.blocks.empty()) {
      import.document.blocks.push_back(document::makePageBreak());
      walker.tally.pageBreaks++;
    }
    import.document.blocks.push_back(buildParagraph(paragraph.scriptType, paragraph.text));
    if (paragraph.beside) addMark(import.document.blocks.back(), kDualDialogueMark);
  }
  report(import, walker.tally, xml);
  return import;
}

}  // namespace

std::optional<std::string_view> elementTypeFor(std::string_view fdxType) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
      {"Scene Heading", element::HEADING},
      {"Shot", element::HEADING},
      {"Action", element::ACTION},
      {"General", element::ACTION},
      {"Cast List", element::ACTION},
      {"Character", element::CHARACTER},
      {"Dialogue", element::DIALOGUE},
      {"Parenthetical", element::PARENTHETICAL},
      {"Transition", element::TRANSITION},
      {"New Act", element::SUBHEADING},
      {"End Act", element::SUBHEADING},
      // Final Draft itself writes the act end as "End of Act" (older versions "End Of Act").
      {"End of Act", element::SUBHEADING},
      {"End Of Act", element::SUBHEADING},
      {"Teaser", element::SUBHEADING},
      {"Montage", element::SUBHEADING},
  }};
  for (const auto& [type, scriptType] : kTypes) {
    if (type == fdxType) return scriptType;
  }
  return std::nullopt;
}

std::optional<FdxError> checkFdxFile(std::string_view fileName, std::uintmax_t sizeInBytes) {
  if (sizeInBytes > kMaxFileSize) {
    char megabytes[64];
    std::snprintf(megabytes, sizeof megabytes, "%.2f", static_cast<double>(sizeInBytes) / 1048576.0);
    return validation(std::string("File too large (") + megabytes + "MB). Maximum size is 10MB.");
  }
  if (!text::endsWithIgnoringCase(fileName, ".fdx")) {
    return validation("Invalid file extension. Please select a .fdx file.");
  }
  return std::nullopt;
}

std::variant<FdxImport, FdxError> readFdx(std::string_view fileText) {
  try {
    return read(fileText);
  } catch (const std::exception&) {
    return validation("Failed to parse FDX file");
  }
}

}  // namespace varlune::interchange::fdx
