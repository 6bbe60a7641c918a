// The assistant's text rules as tables: what of a script goes into the context (tagged text, the cuts at 12000
// characters and 6000 per side), the exact prompts, how a reply is read back into paragraphs, and how the lines
// replace a scene in a stored tree.
#include "engine/ai/ReplyParser.hpp"
#include "engine/ai/SceneContext.hpp"
#include "engine/ai/SceneEdits.hpp"
#include "engine/ai/ScenePrompts.hpp"
#include "engine/ai/TaggedText.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace varlune::ai {
namespace {

using document::Block;
using document::Document;

Block para(std::string_view type, std::string_view text) { return document::makeScriptParagraph(type, text); }
Block heading(std::string_view text) { return para("heading", text); }
Block action(std::string_view text) { return para("action", text); }

Document doc(std::vector<Block> blocks) {
  Document document;
  document.blocks = std::move(blocks);
  return document;
}

// A scene of about `length` characters of tagged text: its heading and one action line.
std::vector<Block> sceneOf(int number, std::size_t length) {
  const std::string title = "INT. ROOM " + std::to_string(number) + " - DAY";
  // For room 1 the fixed parts take 10 + 17 + 1 + 9 = 37 characters, so a length of 1000 leaves
  // 963 for the action text. A length of 37 or less still gets one letter, since a blank action
  // would not become a line.
  const std::size_t used = std::string("[HEADING] ").size() + title.size() + 1 + std::string("[ACTION] ").size();
  return {heading(title), action(std::string(length > used ? length - used : 1, 'x'))};
}

Document scenes(std::vector<std::size_t> lengths) {
  Document document;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    // Rooms are numbered from 1, so the scene at index k is ROOM k + 1; the expected headings
    // below depend on that.
    for (Block& block : sceneOf(static_cast<int>(k + 1), lengths[k])) document.blocks.push_back(std::move(block));
  }
  return document;
}

TEST(TaggedText, OnlyScriptParagraphsWithTextBecomeLines) {
  Block broken = document::makeScriptParagraph("dialogue");
  // Two text runs around a line break: the expected line has a single blank where the break was.
  broken.runs = {document::makeText("Wait."), document::makeLinebreak(), document::makeText("Listen.")};
  const Document document = doc({document::makeOutline(1, "ACT ONE"), heading("INT. HALL - DAY"), action("   "),
                                 para("parenthetical", "softly"), broken, document::makePageBreak(),
                                 para("shot", "CLOSE ON the door"), para("", "no type"), document::makeParagraph()});
  // Nine blocks give four lines. The outline, the page break and the plain paragraph are no script
  // paragraphs, one action is blank and one paragraph has no type. The unlisted type "shot" is
  // kept, with the ACTION tag.
  EXPECT_EQ(documentToTagged(document),
            "[HEADING] INT. HALL - DAY\n[PAREN] softly\n[DIALOGUE] Wait. Listen.\n[ACTION] CLOSE ON the door");
  // The string_view picks the overload for stored text, where a failed read ends in an empty
  // result instead of an error for the caller.
  EXPECT_EQ(documentToTagged(std::string_view("{not json")), "");
  // The action before the first heading belongs to no scene, and a heading with nothing after it
  // is still a scene.
  EXPECT_EQ(splitTaggedScenes("[ACTION] before\n[HEADING] A\n[ACTION] a\n[HEADING] B"),
            (std::vector<std::string>{"[HEADING] A\n[ACTION] a", "[HEADING] B"}));
}

TEST(SceneContext, GenerationKeepsTheLastWholeScenesWithinTheLimit) {
  // 30 scenes of 1000 characters: the last 11 fit (11 * 1000 + 10 line feeds), the twelfth does not.
  const Document long_ = scenes(std::vector<std::size_t>(30, 1000));
  const std::string tagged = documentToTagged(long_);
  // Thirty scenes and 29 line feeds make 30029, far enough over the limit to force the cut.
  ASSERT_GE(text::utf16Length(tagged), 30000u);
  const GenerationContext context = buildGenerationContext(long_, {});
  const std::string marker = "[... earlier content truncated]\n";
  // ASSERT and not EXPECT, because the text after the marker is taken apart next and means nothing
  // if the marker is missing.
  ASSERT_EQ(context.existingScript.substr(0, marker.size()), marker);
  const std::string kept = context.existingScript.substr(marker.size());
  EXPECT_LE(text::utf16Length(kept), 12000u);
  EXPECT_EQ(splitTaggedScenes(kept).size(), 11u);
  // Eleven scenes out of 30 are rooms 20 to 30, so the kept part has to open with room 20.
  EXPECT_EQ(kept.substr(0, 25), "[HEADING] INT. ROOM 20 - ");
  // The kept part is an exact tail of the tagged text: splitting and joining again neither lost
  // nor changed a character.
  EXPECT_TRUE(tagged.ends_with(kept));

  // A last scene longer than the limit alone: only the marker goes.
  EXPECT_EQ(buildGenerationContext(scenes({500, 13000}), {}).existingScript, marker);
  // A script within the limit goes whole.
  EXPECT_EQ(buildGenerationContext(scenes({500, 500}), {}).existingScript, documentToTagged(scenes({500, 500})));
}

TEST(SceneContext, CountsCharactersAsTheInterfaceDoes) {
  // 7000 Cyrillic letters are 14000 bytes but 7000 characters: within the limit, the scene goes whole.
  std::string russian;
  // Each round adds two letters of two bytes each. A count in bytes would find the single scene
  // too long and leave just the marker.
  for (int k = 0; k < 3500; ++k) russian += "да";
  const Document document = doc({heading("ИНТ. КУХНЯ - НОЧЬ"), action(russian)});
  EXPECT_EQ(buildGenerationContext(document, {}).existingScript, documentToTagged(document));
}

TEST(SceneContext, RegenerationTakesNeighboursWithinHalfTheLimit) {
  struct Case {
    const char* what;
    std::vector<std::size_t> lengths;
    int index;
    // With 0 the number of scenes is not checked. The last case needs this: its shortened
    // neighbour still begins with a heading and would count as one scene.
    std::size_t previousScenes;  // whole scenes in the previous context
    std::size_t nextScenes;
    const char* previousEnd;  // how the previous context ends ("" for none)
  };
  // In the fourth case the two earlier scenes join to 7001, over 6000. Counted with its line feed
  // the first takes 3501 and the second would reach 7002, so one whole scene stays. In the fifth,
  // 7000 does not fit at all and is cut to 6000. The first case also shows the limit on the other
  // side: two scenes follow, but one is taken.
  const Case cases[] = {
      {"first scene: no previous context", {300, 300, 300}, 0, 0, 1, ""},
      {"last scene: no next context", {300, 300, 300}, 2, 2, 0, "xxx"},
      {"middle scene: two before at most", {300, 300, 300, 300, 300}, 3, 2, 1, "xxx"},
      {"long neighbours: whole scenes, then the marker", {3500, 3500, 300, 300}, 2, 1, 1, "[... more scenes truncated]"},
      {"a neighbour longer than a side: cut", {7000, 300}, 1, 0, 0, "[... truncated]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto context = buildRegenerationContext(scenes(c.lengths), "Title", c.index, {});
    ASSERT_TRUE(context.has_value());
    // The heading comes from the tagged text; the "Title" passed in would be used only if that
    // heading were empty.
    EXPECT_EQ(context->targetHeading, "INT. ROOM " + std::to_string(c.index + 1) + " - DAY");
    // The marker is added after the cut, so it is allowed on top of the 6000. The longer of the
    // two possible markers covers both.
    EXPECT_LE(text::utf16Length(context->previousContext), 6000u + std::string("\n[... more scenes truncated]").size());
    EXPECT_EQ(context->previousContext.empty(), std::string(c.previousEnd).empty());
    if (c.previousScenes > 0) EXPECT_EQ(splitTaggedScenes(context->previousContext).size(), c.previousScenes);
    EXPECT_TRUE(context->previousContext.ends_with(c.previousEnd));
    EXPECT_EQ(splitTaggedScenes(context->nextContext).size(), c.nextScenes);
  }
  // One scene has index 0 alone, so 1 is the first index outside the list.
  EXPECT_FALSE(buildRegenerationContext(scenes({300}), "Gone", 1, {}).has_value());
}

TEST(ScenePrompts, RequestsAreWrittenExactly) {
  GenerationContext generation{"[HEADING] INT. HALL - DAY", {{"MARY", "JOHN"}, {"HALL"}}};
  // The whole message is compared, blank lines included, since the spacing comes from line feeds
  // in several functions. The blanks around the instructions have to be gone.
  EXPECT_EQ(sceneUserPrompt(generationRequest(generation, 1, "  Make it rain.  ")),
            "EXISTING SCRIPT CONTEXT:\n\"\"\"\n[HEADING] INT. HALL - DAY\n\"\"\"\n\n"
            "CHARACTERS IN THIS SCRIPT: MARY, JOHN\nLOCATIONS IN THIS SCRIPT: HALL\n\nWRITE A SCENE:\n"
            "Write 1 new scene that continue the story naturally.\n\nADDITIONAL INSTRUCTIONS:\nMake it rain.\n\n"
            "Remember: Use [TAG] format for every line. Match the language of the existing script if provided.");
  // Instructions of blanks alone add no section, and a count above 1 takes the plural.
  EXPECT_EQ(generationPrompt(3, "   "), "Write 3 new scenes that continue the story naturally.");

  // The empty next context and the empty location list must leave no trace of their sections in
  // the expected text.
  RegenerationContext regeneration{"INT. HALL - DAY", "[HEADING] EXT. ROAD - DAY", "", {{"MARY"}, {}}};
  EXPECT_EQ(regenerationPrompt(regeneration, ""),
            "Regenerate this scene: INT. HALL - DAY\n\nPREVIOUS SCENE(S) FOR CONTEXT:\n[HEADING] EXT. ROAD - DAY\n\n"
            "REGENERATE THE SCENE ABOVE: INT. HALL - DAY\nWrite a new version of this scene that maintains story "
            "continuity.\n\nAVAILABLE CHARACTERS: MARY\n");
  // The neighbours are already in the prompt, so the separate script field has to stay empty.
  EXPECT_TRUE(regenerationRequest(regeneration, "").existingScript.empty());
  const std::string& system = sceneSystemPrompt();
  // 31 line feeds stand for 32 lines, as they separate the lines and none follows the last.
  EXPECT_EQ(std::count(system.begin(), system.end(), '\n'), 31);
  EXPECT_TRUE(system.ends_with("Never mix languages or translate."));
}

TEST(ReplyParser, ReadsRepliesIntoParagraphs) {
  struct Case {
    const char* what;
    const char* reply;
    std::vector<ParsedLine> lines;
  };
  // The dropped CHARACTER tag does not become the current paragraph, so "hello" goes to the action
  // before it, without its outer blanks. In the fifth case "[PAREN]aside" shows that the blank
  // after a tag is optional.
  const Case cases[] = {
      {"an untagged line joins the paragraph before it",
       "[HEADING] INT. WARD - NIGHT\n[ACTION] Beeping\nmonitors glow",
       {{"heading", "INT. WARD - NIGHT"}, {"action", "Beeping monitors glow"}}},
      {"a lower-case tag is not a tag", "[heading] INT. WARD\n[ACTION] Quiet.\n[action] Still.",
       {{"action", "Quiet. [action] Still."}}},
      {"an unknown tag joins the action before it, tag included", "[ACTION] Rain.\n[SOUND] Thunder.",
       {{"action", "Rain. [SOUND] Thunder."}}},
      {"an empty CHARACTER tag is dropped", "[ACTION] She turns.\n[CHARACTER]\n  hello  ",
       {{"action", "She turns. hello"}}},
      {"PARENTHETICAL and PAREN, blanks and blank lines", "  [PARENTHETICAL]   softly \n\n[PAREN]aside\n[TRANSITION] CUT TO:",
       {{"parenthetical", "softly"}, {"parenthetical", "aside"}, {"transition", "CUT TO:"}}},
      {"nothing tagged gives nothing", "Sure! Here is your scene.\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parseReply(c.reply), c.lines);
  }
  EXPECT_EQ(validationIssues(parseReply("[ACTION] A.\n[DIALOGUE] Hi.\n[CHARACTER] MARY\n[PAREN] x\n[DIALOGUE] y")),
            (std::vector<std::string>{"Line 2: DIALOGUE without preceding CHARACTER"}));
  EXPECT_EQ(validationIssues({}), (std::vector<std::string>{"No valid tagged lines found"}));
}

TEST(SceneEdits, ReplacingASceneTakesEverythingUpToTheNextSceneHeading) {
  // Scene 1 runs over five blocks, from INT. B to the action "b". The blank heading inside it
  // neither ends the scene nor counts as one, just as it would give no tagged line.
  Document document = doc({heading("INT. A - DAY"), action("a"), heading("INT. B - DAY"), document::makeOutline(3, "beat"),
                           heading("  "), document::makePageBreak(), action("b"), heading("INT. C - DAY")});
  ASSERT_TRUE(replaceScene(document, 1, {{"heading", "INT. B2 - NIGHT"}, {"action", "new"}}));
  // Comparing the stored form of both trees checks the untouched scenes on either side along with
  // the new one.
  EXPECT_EQ(document::writeDocument(document),
            document::writeDocument(doc({heading("INT. A - DAY"), action("a"), heading("INT. B2 - NIGHT"),
                                         action("new"), heading("INT. C - DAY")})));
  // Three headings remain after the replacement, so index 3 is one past the last.
  EXPECT_FALSE(replaceScene(document, 3, {{"action", "x"}}));
  appendLines(document, {{"transition", "CUT TO:"}});
  EXPECT_EQ(document.blocks.back().scriptType, "transition");
}

}  // namespace
}  // namespace varlune::ai
