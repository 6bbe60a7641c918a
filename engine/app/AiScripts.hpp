// The AI assistant over the stored scripts: the two actions read the script's stored text (the interface hands over
// its waiting edit first), and an answer for a script the writer has left meanwhile is put into that script through
// the save road, never into the one now open. Before a new version of a scene replaces the old one, the script's
// text as it stood is kept as a version "Before AI: {scene title}", so the old scene can be brought back from the
// history at any later time.
#pragma once

#include "engine/ai/SceneAssistant.hpp"
#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace varlune::app {

class AppServices;
struct DataServices;
using Json = nlohmann::ordered_json;

// The title of the version kept before a scene is replaced.
std::string beforeAiTitle(const std::string& sceneTitle);

// Answers the assistant's outcome (AssistantOutcome::toJson) once the model has answered or the guard refused.
void generateScenesFor(AppServices& app, const std::string& scriptId, int count, const std::string& instructions,
                       ai::SceneAssistant::Done done);
void regenerateSceneOf(AppServices& app, const std::string& scriptId, const std::string& sceneId,
                       const std::string& instructions, ai::SceneAssistant::Done done);

// Puts lines into a stored script: appended, or, with a scene id, in place of that scene (after keeping the
// version). Answers {scriptId, applied: true, versionId?} or fails ("Scene not found", "Script not found", ...)
// without changing anything.
Result<Json> applyLinesToScript(DataServices& data, const std::string& scriptId, const Json& lines,
                                const std::optional<std::string>& sceneId, const std::optional<std::string>& userId);

// Keeps the text the open editor holds right before it replaces a scene. Answers the version.
Result<Json> keepBeforeRegeneration(DataServices& data, const std::string& scriptId, const std::string& content,
                                    const std::string& sceneTitle, const std::optional<std::string>& userId);

// The writer's "AI assistant" switch (on unless switched off).
bool assistantEnabled(AppServices& app);

}  // namespace varlune::app
