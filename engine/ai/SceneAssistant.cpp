/*
 * Runs one scene request at a time, from the permission check to a parsed outcome handed to the
 * callback. Both public entry points call refusal() first, gather context from the document and
 * meet in ask(), which calls the model and parses its text. The document is read only before the
 * call; the callback works from the captured outcome. busy_ spans the whole call and makes
 * refusal() turn down a second request meanwhile.
 */
#include "engine/ai/SceneAssistant.hpp"

#include "engine/ai/SceneContext.hpp"
#include "engine/ai/ScenePrompts.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::ai {
namespace {

constexpr const char* kPrefix = "[AI]";

// Takes a partly filled outcome so that a refusal can still carry the scene's id, title and index
// to the caller.
AssistantOutcome refused(const char* why, AssistantOutcome base = {}) {
  base.success = false;
  base.reason = why;
  return base;
}

}  // namespace

nlohmann::ordered_json AssistantOutcome::toJson() const {
  nlohmann::ordered_json out{{"success", success}};
  if (!success) {
    out["reason"] = reason;
    out["error"] = error;
  } else {
    out["lines"] = ai::toJson(lines);
  }
  // Scene keys appear only when an id was set, so results of generateScenes leave them out.
  if (!sceneId.empty()) {
    out["sceneId"] = sceneId;
    out["sceneTitle"] = sceneTitle;
    out["sceneIndex"] = sceneIndex;
  }
  return out;
}

ScenePosition findScene(const document::Document& document, const std::string& scriptId, const std::string& sceneId) {
  return findScene(analysis::calculateEntities(document, scriptId), sceneId);
}

// Gives the zero-based place of the first scene with this id. With no match the default position
// is returned, which regenerateScene recognises by its negative index.
ScenePosition findScene(const analysis::EntityLists& lists, const std::string& sceneId) {
  for (std::size_t k = 0; k < lists.scenes.size(); ++k) {
    if (lists.scenes[k].id == sceneId) return {static_cast<int>(k), lists.scenes[k].title};
  }
  return {};
}

SceneAssistant::SceneAssistant(LlmProxyClient& client, Guard guard) : client_(client), guard_(std::move(guard)) {
  log::info(kPrefix, "SceneGenerator initialized");
}

// An empty string means the request may go ahead. The guards default in opposite directions:
// without an enabled check the feature counts as on, without a signedIn check the user counts as
// signed out.
std::string SceneAssistant::refusal() const {
  if (guard_.enabled && !guard_.enabled()) return reason::DISABLED;
  if (!guard_.signedIn || !guard_.signedIn()) return reason::NOT_AUTHENTICATED;
  if (busy_) return reason::BUSY;
  return {};
}

void SceneAssistant::generateScenes(const document::Document& document, int count, const std::string& instructions,
                                    Done done) {
  if (std::string why = refusal(); !why.empty()) return done(refused(why.c_str()));
  // A count of 0 or -3 becomes 1. std::clamp needs its bounds in order, so AI_MAX_SCENE_COUNT must
  // stay at least 1.
  count = std::clamp(count, 1, static_cast<int>(config::AI_MAX_SCENE_COUNT));
  const GenerationContext context = buildGenerationContext(document, scriptNames(document));
  ask(generationRequest(context, count, instructions), {}, std::move(done));
}

void SceneAssistant::regenerateScene(const document::Document& document, const std::string& scriptId,
                                     const std::string& sceneId, const std::string& instructions, Done done) {
  if (std::string why = refusal(); !why.empty()) return done(refused(why.c_str()));
  AssistantOutcome base;
  // Set before the lookup so that even a missing scene is reported with the id that was asked for.
  base.sceneId = sceneId;
  // One calculation gives both the scene's place in the scene list and the names.
  const analysis::EntityLists lists = analysis::calculateEntities(document, scriptId);
  const ScenePosition position = findScene(lists, sceneId);
  if (position.index < 0) return done(refused(reason::MISSING_SCENE, base));
  base.sceneTitle = position.title;
  base.sceneIndex = position.index;
  const auto context = buildRegenerationContext(document, position.title, position.index, scriptNames(lists));
  if (!context) return done(refused(reason::NO_CONTEXT, base));
  ask(regenerationRequest(*context, instructions), std::move(base), std::move(done));
}

void SceneAssistant::ask(const SceneRequest& request, AssistantOutcome base, Done done) {
  // Must be set before chat(), which can answer within the call, for instance when the settings
  // are not configured. Setting it afterwards would overwrite the callback's reset and block later
  // requests as busy.
  busy_ = true;
  const bool regenerating = !base.sceneId.empty();
  // The callback uses this directly, so the assistant must stay alive until the client has
  // answered or been destroyed.
  client_.chat(sceneSystemPrompt(), sceneUserPrompt(request), config::AI_TEMPERATURE,
               static_cast<int>(config::AI_MAX_TOKENS),
               [this, regenerating, base = std::move(base), done = std::move(done)](ChatAnswer answer) mutable {
                 // Cleared before any done() so that the receiver can start the next request from
                 // inside its callback.
                 busy_ = false;
                 if (!answer.ok) {
                   log::error(kPrefix, "Generation failed:", answer.error);
                   base.error = answer.error.empty() ? "Unknown error" : answer.error;
                   return done(refused(reason::FAILED, std::move(base)));
                 }
                 base.lines = parseReply(answer.content);
                 const std::vector<std::string> issues = validationIssues(base.lines);
                 if (!issues.empty()) {
                   std::string all;
                   for (const std::string& issue : issues) all += (all.empty() ? "" : "; ") + issue;
                   log::warn(kPrefix, "Validation issues: " + all);
                 }
                 log::info(kPrefix, "Generation complete: " + std::to_string(base.lines.size()) + " lines, usage " +
                                        answer.usage.dump());
                 // A new version of a scene without a single paragraph would delete the scene: the scene stays.
                 if (regenerating && base.lines.empty()) return done(refused(reason::EMPTY_REPLY, std::move(base)));
                 // A generation request that produced no paragraphs also arrives here and succeeds
                 // with an empty list, since it replaces no existing scene.
                 base.success = true;
                 done(std::move(base));
               });
}

}  // namespace varlune::ai
