/*
 * Connects the assistant to the scripts held in the database. A request for scenes passes the
 * assistant's guard, then has the stored text read into a tree, and only then reaches the
 * assistant; whatever stops it earlier is answered through the same callback. Lines are written by
 * a separate call, which reads the script afresh, edits the tree in memory and saves it. Replacing
 * a scene stores the previous text as a version before that save.
 */
#include "engine/app/AiScripts.hpp"

#include "engine/ai/SceneEdits.hpp"
#include "engine/app/AppServices.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/StoredDocument.hpp"

namespace varlune::app {
namespace {

constexpr const char* kPrefix = "[AI]";
constexpr std::string_view kSwitchedOff = "off";

ai::AssistantOutcome refusedFor(const char* reason, const std::string& error = {}) {
  ai::AssistantOutcome outcome;
  outcome.reason = reason;
  outcome.error = error;
  return outcome;
}

// The stored tree of a script, or the reason it cannot be had ("Script not found", an unreadable text).
Result<document::Document> storedTree(DataServices& data, const std::string& scriptId) {
  auto script = data.store.scripts.loadScriptRecord(scriptId);
  if (!script) return Result<document::Document>::failure("Script not found");
  return document::readDocument(script->value("content", std::string()));
}

// Runs an action over the script's tree once the guard lets it; a script without readable text is "noContent".
void withTree(AppServices& app, const std::string& scriptId, ai::SceneAssistant::Done& done,
              const std::function<void(const document::Document&)>& action) {
  // The guard comes first, so a refused request never loads the script.
  if (std::string refusal = app.assistant().refusal(); !refusal.empty()) {
    return done(refusedFor(refusal.c_str()));
  }
  auto data = app.data();
  if (!data) return done(refusedFor(ai::reason::FAILED, data.error()));
  auto tree = storedTree(*data.value(), scriptId);
  if (!tree || tree.value().empty()) {
    // A missing script and an unreadable text both arrive here as a failure and are logged; a
    // readable but empty tree is not, though the caller gets the same reason for all three.
    if (!tree) log::error(kPrefix, "Script text unavailable for " + scriptId + ":", tree.error());
    return done(refusedFor(ai::reason::NO_CONTENT));
  }
  action(tree.value());
}

}  // namespace

std::string beforeAiTitle(const std::string& sceneTitle) { return "Before AI: " + sceneTitle; }

bool assistantEnabled(AppServices& app) {
  auto data = app.data();
  if (!data) return true;
  auto value = data.value()->store.values.get(config::AI_ASSISTANT_STORAGE_KEY);
  // Only a stored value of exactly "off" disables the assistant. A missing value, a failed read
  // and, above, a database that cannot be opened all count as on.
  return !(value && value.value() && *value.value() == kSwitchedOff);
}

void generateScenesFor(AppServices& app, const std::string& scriptId, int count, const std::string& instructions,
                       ai::SceneAssistant::Done done) {
  // Capturing by reference holds because withTree runs the action before it returns, and done is
  // moved only there, past the early exits that would still need it.
  withTree(app, scriptId, done, [&](const document::Document& tree) {
    app.assistant().generateScenes(tree, count, instructions, std::move(done));
  });
}

void regenerateSceneOf(AppServices& app, const std::string& scriptId, const std::string& sceneId,
                       const std::string& instructions, ai::SceneAssistant::Done done) {
  withTree(app, scriptId, done, [&](const document::Document& tree) {
    app.assistant().regenerateScene(tree, scriptId, sceneId, instructions, std::move(done));
  });
}

Result<Json> keepBeforeRegeneration(DataServices& data, const std::string& scriptId, const std::string& content,
                                    const std::string& sceneTitle, const std::optional<std::string>& userId) {
  // Parsed only as a check: the tree is dropped and the content goes to keepText unchanged.
  if (!document::readDocument(content)) return Result<Json>::failure("The text to keep is not a readable document");
  return data.versions.keepText(scriptId, content, beforeAiTitle(sceneTitle), userId);
}

Result<Json> applyLinesToScript(DataServices& data, const std::string& scriptId, const Json& lines,
                                const std::optional<std::string>& sceneId, const std::optional<std::string>& userId) {
  std::vector<ai::ParsedLine> parsed;
  if (!ai::linesFromJson(lines, parsed) || parsed.empty()) return Result<Json>::failure("No lines to insert");
  auto script = data.store.scripts.loadScriptRecord(scriptId);
  if (!script) return Result<Json>::failure("Script not found");
  const std::string before = script->value("content", std::string());
  auto tree = document::readDocument(before);
  if (!tree) return Result<Json>::failure(tree.error());
  Json answer{{"scriptId", scriptId}, {"applied", true}};
  if (sceneId) {
    // A negative index means no such scene. replaceScene changes only the tree in memory, so
    // failing here leaves the stored script as it was; position.title still names the old scene
    // afterwards.
    const ai::ScenePosition position = ai::findScene(tree.value(), scriptId, *sceneId);
    if (position.index < 0 || !ai::replaceScene(tree.value(), position.index, parsed)) {
      log::warn("[AIPlugin]", "Scene " + *sceneId + " not found for regeneration");
      return Result<Json>::failure("Scene not found");
    }
    // The old scene is on disk before the new one is.
    auto kept = data.versions.keepText(scriptId, before, beforeAiTitle(position.title), userId);
    if (!kept) return Result<Json>::failure(kept.error());
    answer["versionId"] = kept.value().value("id", "");
    log::info("[AIPlugin]", "Regenerated scene \"" + position.title + "\" of " + scriptId + " with " +
                                std::to_string(parsed.size()) + " lines");
  } else {
    // Appending removes nothing, so no version is kept and the answer has no versionId.
    ai::appendLines(tree.value(), parsed);
    log::info("[AIPlugin]", "Appended " + std::to_string(parsed.size()) + " lines to script " + scriptId);
  }
  auto saved = data.saveRoad.saveContent(scriptId, document::writeDocument(tree.value()));
  if (!saved) return Result<Json>::failure(saved.error());
  // An editor that read the script before this write must not save its older text over it.
  data.replacedScripts.noteReplaced({scriptId});
  return answer;
}

}  // namespace varlune::app
