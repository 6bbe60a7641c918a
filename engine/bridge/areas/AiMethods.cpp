// `ai.*`: the AI assistant. The page asks for one thing (new scenes for a script, a new version of one scene) and
// hears back parsed lines or why there are none; the prompts, the context and the call to the model stay in the
// engine. Two calls follow an answer: keeping the open editor's text before it replaces a scene, and putting an
// answer into a script the writer has left meanwhile.
#include "engine/app/AiScripts.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/WithData.hpp"

#include <optional>
#include <string>

namespace varlune::bridge {
namespace {

std::string textOr(const Json& params, const char* name, std::string fallback = {}) {
  if (!params.contains(name) || params[name].is_null()) return fallback;
  return params[name].get<std::string>();
}

std::optional<std::string> optionalText(const Json& params, const char* name) {
  if (!params.contains(name) || params[name].is_null()) return std::nullopt;
  return params[name].get<std::string>();
}

}  // namespace

void registerAiMethods(MethodTable& table, app::AppServices& services) {
  // Answers {success: true, lines} or {success: false, reason, error} once the model has answered.
  table.add("ai.generateScenes", [&services](const Json& params, const Responder& responder) {
              app::generateScenesFor(services, params["scriptId"].get<std::string>(), params["count"].get<int>(),
                                     textOr(params, "instructions"),
                                     [responder](ai::AssistantOutcome outcome) { responder.resolve(outcome.toJson()); });
            });

  // The same, with sceneId, sceneTitle and sceneIndex of the scene asked for.
  table.add("ai.regenerateScene", [&services](const Json& params, const Responder& responder) {
              app::regenerateSceneOf(services, params["scriptId"].get<std::string>(),
                                     params["sceneId"].get<std::string>(), textOr(params, "instructions"),
                                     [responder](ai::AssistantOutcome outcome) { responder.resolve(outcome.toJson()); });
            });

  table.addSync("ai.applyLines", withData(services, [](app::DataServices& data, const Json& p) {
                  return app::applyLinesToScript(data, p["scriptId"].get<std::string>(), p["lines"],
                                                 optionalText(p, "sceneId"), optionalText(p, "userId"));
                }));

  table.addSync("ai.keepBeforeRegeneration", withData(services, [](app::DataServices& data, const Json& p) {
                  return app::keepBeforeRegeneration(data, p["scriptId"].get<std::string>(),
                                                     p["content"].get<std::string>(), p["sceneTitle"].get<std::string>(),
                                                     optionalText(p, "userId"));
                }));
}

}  // namespace varlune::bridge
