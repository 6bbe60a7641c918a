/*
 * Stands between the editor and the save road, steered by what replacedScripts remembers of each
 * script's last read. Reading or restoring a script updates that memory, and the saves consult it
 * before anything is stored. Content and reorder saves also let saveIntoDeletedScript answer
 * first. Text that may not be stored becomes a version, while a note save is refused instead.
 */
#include "engine/app/EditorSaves.hpp"

#include "engine/app/AppServices.hpp"
#include "engine/app/ConflictCopies.hpp"
#include "engine/app/ScriptRecovery.hpp"
#include "engine/common/Log.hpp"

namespace varlune::app {

Result<std::optional<Json>> readForEditor(DataServices& data, const std::string& scriptId) {
  auto loaded = data.activation.load(scriptId);
  // An unreadable script still loads successfully, so its status must be tested before the plain
  // success branch.
  if (loaded && loaded.value() && (*loaded.value())["documentStatus"] == "unreadable") {
    data.replacedScripts.noteRefused(scriptId);
  } else if (loaded) {
    // Also reached when the load finds no script; a failed load leaves the earlier mark as it was.
    data.replacedScripts.noteRead(scriptId);
  }
  if (loaded && loaded.value()) noteOpenedScript(data, (*loaded.value())["script"]);
  return loaded;
}

Result<Json> saveEditorContent(DataServices& data, const std::string& scriptId, const std::string& content) {
  if (data.replacedScripts.refusedAtRead(scriptId)) {
    log::error("[Script Integration]", "Save of " + scriptId + " refused: its stored text cannot be read; kept as a version");
  } else {
    // Three outcomes: a failure ends the save, a value is already the finished answer, and an
    // empty result means the ordinary save goes on.
    auto recovered = saveIntoDeletedScript(data, scriptId, content);
    if (!recovered) return Result<Json>::failure(recovered.error());
    if (recovered.value()) return std::move(*recovered.value());
    if (!data.replacedScripts.replacedSinceRead(scriptId)) return data.saveRoad.saveContent(scriptId, content);
    log::info("[Sync]", "Save of " + scriptId + " built on text replaced from the cloud: kept as a version");
  }
  // Both refused cases meet here. The editor's own content is passed in, because the store holds a
  // different text.
  auto kept = data.versions.keepText(scriptId, content, kConflictCopyTitle, std::nullopt);
  if (!kept) return Result<Json>::failure(kept.error());
  return Result<Json>(Json{{"scriptId", scriptId}, {"superseded", true}, {"versionId", kept.value().value("id", "")}});
}

Result<Json> saveEditorReorder(DataServices& data, const std::string& scriptId, const std::string& content,
                               const Json& scenes, const Json& outlines) {
  // The scene and outline lists are not handed on, since they belong to a save that stores the
  // moved text directly.
  if (data.replacedScripts.refusedAtRead(scriptId) || data.replacedScripts.replacedSinceRead(scriptId)) {
    return saveEditorContent(data, scriptId, content);
  }
  auto recovered = saveIntoDeletedScript(data, scriptId, content);
  if (!recovered) return Result<Json>::failure(recovered.error());
  if (recovered.value()) return std::move(*recovered.value());
  return data.saveRoad.saveReorderedScenes(scriptId, content, scenes, outlines);
}

Result<Json> saveEditorNote(DataServices& data, const std::string& scriptId, const std::string& content,
                            const Json& note, const std::string& removeNoteId) {
  if (data.replacedScripts.refusedAtRead(scriptId) || data.replacedScripts.replacedSinceRead(scriptId)) {
    log::error("[Script Integration]", "Error saving comment: the text of " + scriptId + " was changed elsewhere");
    return Result<Json>::failure("The script was changed elsewhere");
  }
  return data.saveRoad.saveContentWithNote(scriptId, content, note, removeNoteId);
}

Result<Json> restoreForEditor(DataServices& data, const std::string& scriptId, const std::string& versionId,
                              const std::optional<std::string>& userId) {
  auto restored = data.versions.restore(scriptId, versionId, userId);
  // Noted only after a successful restore; otherwise the next save would still be judged by the
  // read before it.
  if (restored) data.replacedScripts.noteRead(scriptId);
  return restored;
}

}  // namespace varlune::app
