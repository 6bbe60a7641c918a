// The editor's calls on the open script's text: reading it for activation and storing its content. A save built on
// text that a pull has replaced since the editor read it is not stored: its text is kept as a "Conflict copy" version
// and the answer says so, so the editor reads the script again instead of writing the old text over the new. A save
// for a script whose stored text the editor's last read found unreadable (open read-only) is kept the same way: the
// stored text, which may still hold every word, is never written over by the editor.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace varlune::app {

struct DataServices;
using Json = nlohmann::ordered_json;

// Answers what ScriptActivation::load answers (nothing for a missing or trashed script) and notes the read.
Result<std::optional<Json>> readForEditor(DataServices& data, const std::string& scriptId);

// Answers the save road's answer, or {scriptId, superseded: true, versionId} when the text was kept as a version.
Result<Json> saveEditorContent(DataServices& data, const std::string& scriptId, const std::string& content);

// A scene reorder from the editor (`scenes.saveReordered`): the moved text with the scene and outline records in one
// step. A script whose text cannot be taken as it is (unreadable when opened, replaced by a pull, deleted elsewhere)
// takes the reorder's text as an ordinary save does, and answers as saveEditorContent.
Result<Json> saveEditorReorder(DataServices& data, const std::string& scriptId, const std::string& content,
                               const Json& scenes, const Json& outlines);

// A note with its marks in the text (`notes.saveWithContent`), as one step: see ScriptSaveRoad::saveContentWithNote.
// Refused ("The script was changed elsewhere") for a script whose text cannot be taken as it is, so that a note never
// lands without its marks.
Result<Json> saveEditorNote(DataServices& data, const std::string& scriptId, const std::string& content,
                            const Json& note, const std::string& removeNoteId);

// Restores a version (VersionHistory::restore); the editor then shows the restored text, which the store holds.
Result<Json> restoreForEditor(DataServices& data, const std::string& scriptId, const std::string& versionId,
                              const std::optional<std::string>& userId);

}  // namespace varlune::app
