/*
 * Assembles the texts of a model request. generationRequest and regenerationRequest turn a context
 * and the writer's instructions into a SceneRequest, and sceneUserPrompt wraps that in the final
 * user message; the system prompt is fixed and independent of the request. A generation carries
 * its script in existingScript, while a regeneration has its neighbouring scenes inside the prompt
 * text. Sections without content are left out together with their titles.
 */
#include "engine/ai/ScenePrompts.hpp"

#include "engine/common/Text.hpp"

namespace varlune::ai {
namespace {

// One entry is one line of the prompt, and an empty entry makes a blank line. The tags taught here
// have to be ones the reply parser reads.
constexpr const char* kSystemPromptLines[] = {
    "You are an expert screenplay writer. You write scenes in a structured tagged format.",
    "",
    "OUTPUT FORMAT RULES (CRITICAL):",
    "Every line MUST start with a tag in square brackets. Valid tags:",
    "- [HEADING] Scene heading (location and time)",
    "- [ACTION] Action/description lines",
    "- [CHARACTER] Character name before dialogue",
    "- [DIALOGUE] The spoken words",
    "- [PAREN] Parenthetical direction",
    "- [TRANSITION] Scene transitions",
    "",
    "EXAMPLE OUTPUT:",
    "[HEADING] INT. COFFEE SHOP - DAY",
    "[ACTION] A busy morning. CUSTOMERS line up at the counter.",
    "[CHARACTER] SARAH",
    "[PAREN] nervous",
    "[DIALOGUE] I need to tell you something.",
    "[CHARACTER] MIKE",
    "[DIALOGUE] What is it?",
    "[ACTION] Sarah looks away, unable to meet his eyes.",
    "",
    "RULES:",
    "1. ALWAYS use the exact tag format: [TAG] content",
    "2. One element per line",
    "3. CHARACTER tag always comes before DIALOGUE",
    "4. Keep ACTION lines concise (2-3 sentences max)",
    "5. Write cinematically - show, don't tell",
    "",
    "LANGUAGE RULE:",
    "If script context is provided, MATCH ITS LANGUAGE EXACTLY.",
    "Russian script = write in Russian. French = French. Etc.",
    "Never mix languages or translate.",
};

// Gives "MARY, JOHN" for two names and an empty text for none; the callers test for an empty list
// first, so that no bare label is written.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

void appendInstructions(std::string& prompt, const std::string& instructions) {
  const std::string trimmed = text::trim(instructions);
  if (trimmed.empty()) return;
  // The leading line feeds set the section apart, so a caller can append it to a prompt that does
  // not end in one.
  prompt += "\n\nADDITIONAL INSTRUCTIONS:\n" + trimmed;
}

}  // namespace

const std::string& sceneSystemPrompt() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid; the language makes this initialisation happen once even with several threads.
  static const std::string prompt = [] {
    std::string out;
    bool first = true;
    for (const char* line : kSystemPromptLines) {
      if (!first) out += '\n';
      out += line;
      first = false;
    }
    return out;
  }();
  return prompt;
}

std::string sceneUserPrompt(const SceneRequest& request) {
  std::vector<std::string> blocks;
  if (!request.existingScript.empty()) {
    blocks.push_back("EXISTING SCRIPT CONTEXT:\n\"\"\"\n" + request.existingScript + "\n\"\"\"\n");
  }
  if (!request.characters.empty()) blocks.push_back("CHARACTERS IN THIS SCRIPT: " + joined(request.characters));
  if (!request.locations.empty()) blocks.push_back("LOCATIONS IN THIS SCRIPT: " + joined(request.locations));
  // Blocks are joined by one line feed, so the one at the start of this block makes a blank line
  // above the title. Without the optional blocks the message begins with that line feed.
  blocks.push_back("\nWRITE A SCENE:\n" + request.prompt +
                   "\n\nRemember: Use [TAG] format for every line. Match the language of the existing script if "
                   "provided.");
  std::string out;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (k > 0) out += '\n';
    out += blocks[k];
  }
  return out;
}

std::string generationPrompt(int count, const std::string& instructions) {
  std::string prompt = "Write " + std::to_string(count) + (count == 1 ? " new scene" : " new scenes") +
                       " that continue the story naturally.";
  appendInstructions(prompt, instructions);
  return prompt;
}

std::string regenerationPrompt(const RegenerationContext& context, const std::string& instructions) {
  std::string prompt = "Regenerate this scene: " + context.targetHeading + "\n\n";
  // The neighbours stand around the request in story order, earlier scenes above it and later ones
  // below.
  if (!context.previousContext.empty()) {
    prompt += "PREVIOUS SCENE(S) FOR CONTEXT:\n" + context.previousContext + "\n\n";
  }
  prompt += "REGENERATE THE SCENE ABOVE: " + context.targetHeading + "\n";
  prompt += "Write a new version of this scene that maintains story continuity.\n\n";
  if (!context.nextContext.empty()) {
    prompt += "NEXT SCENE(S) FOR CONTEXT (scene should lead into this):\n" + context.nextContext + "\n\n";
  }
  if (!context.names.characters.empty()) prompt += "AVAILABLE CHARACTERS: " + joined(context.names.characters) + "\n";
  if (!context.names.locations.empty()) prompt += "KNOWN LOCATIONS: " + joined(context.names.locations) + "\n";
  appendInstructions(prompt, instructions);
  return prompt;
}

SceneRequest generationRequest(const GenerationContext& context, int count, const std::string& instructions) {
  // The values follow the field order of SceneRequest. Both name lists have the same type, so
  // swapping them would compile and mislabel them.
  return {generationPrompt(count, instructions), context.existingScript, context.names.characters,
          context.names.locations};
}

SceneRequest regenerationRequest(const RegenerationContext& context, const std::string& instructions) {
  // The empty second field is existingScript, which makes sceneUserPrompt leave out its script
  // section.
  return {regenerationPrompt(context, instructions), {}, context.names.characters, context.names.locations};
}

}  // namespace varlune::ai
