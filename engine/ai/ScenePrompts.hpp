// The texts sent to the language model: the system prompt of the scene writer, the user prompt around a request,
// and the two requests (new scenes, a new version of one scene). Their wording is part of how the model answers in
// the tagged-line format; change it only together with the reply parser.
#pragma once

#include "engine/ai/SceneContext.hpp"

#include <string>
#include <vector>

namespace varlune::ai {

struct SceneRequest {
  std::string prompt;
  std::string existingScript;  // tagged text; empty: none is sent
  std::vector<std::string> characters;
  std::vector<std::string> locations;
};

const std::string& sceneSystemPrompt();
std::string sceneUserPrompt(const SceneRequest& request);

// "Write {n} new scene(s) that continue the story naturally." with the writer's instructions (trimmed; blank ones
// are left out).
std::string generationPrompt(int count, const std::string& instructions);
std::string regenerationPrompt(const RegenerationContext& context, const std::string& instructions);

SceneRequest generationRequest(const GenerationContext& context, int count, const std::string& instructions);
// The scene being replaced is not sent, only its neighbours and the names.
SceneRequest regenerationRequest(const RegenerationContext& context, const std::string& instructions);

}  // namespace varlune::ai
