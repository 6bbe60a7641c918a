/*
 * Builds the single JSON answer from which the editor opens a script. The load fetches the script
 * record, has its text decoded and brought into the editor's form, then adds the title page and
 * the script's other records, shaped by the local helpers. An unreadable text does not stop it:
 * the other parts are still filled in. Values are taken out of the script and character records
 * before these are moved into the answer, so the order of the steps matters.
 */
#include "engine/app/ScriptActivation.hpp"

#include "engine/common/Log.hpp"
#include "engine/document/EditorForm.hpp"
#include "engine/store/ScriptRecords.hpp"

namespace varlune::app {
namespace {

// Stored and default title pages are both built from this list, so the answer has the same keys in
// either case.
constexpr const char* kTitlePageFields[] = {"title",    "author",    "writtenBy",  "basedOn",
                                            "draftDate", "copyright", "contactInfo"};

Json list(std::vector<Json> records) {
  Json out = Json::array();
  for (auto& record : records) out.push_back(std::move(record));
  return out;
}

// The stored document in the editor's form (see EditorForm.hpp), or why it cannot be used. The engine's reader is
// the one that decides: the editor is never handed a text it would refuse where the engine accepted it.
Result<std::string> readableContent(store::ContentManager& contents, const Json& script) {
  const std::string stored = script.value("content", std::string());
  std::string text = stored;
  // Plain text skips decoding, and so does an empty one even when it is flagged as compressed.
  if (script.value("isCompressed", false) && !stored.empty()) {
    auto decoded = contents.loadContent(script["id"].get<std::string>(), stored, true);
    if (!decoded) return Result<std::string>::failure(decoded.error());
    text = std::move(decoded).value();
  }
  // Plain and decoded text both pass through here, so a failure can come from the decoding above
  // or from this reading.
  auto form = document::editorForm(text);
  if (form && form.value() != text) {
    log::info("[ScriptLoader]", "Stored document of " + script["id"].get<std::string>() +
                                    " completed for the editor (missing or foreign attributes); every word kept");
  }
  return form;
}

// Once a record exists it is taken as it is: a field that is missing or not text becomes empty,
// and an empty title is not replaced by the script's.
Json titlePageOf(const std::optional<Json>& record, const std::string& scriptTitle) {
  if (!record) return defaultTitlePage(scriptTitle);
  Json page = Json::object();
  for (const char* field : kTitlePageFields) {
    const auto found = record->find(field);
    page[field] = found != record->end() && found->is_string() ? found->get<std::string>() : std::string();
  }
  return page;
}

// Scenes with their characters looked up from characterIds (ids without a record left out).
Json scenesWithCharacters(std::vector<Json> scenes, const Json& characters) {
  // Holds pointers into characters, which must stay in place until the loop is done.
  std::map<std::string, const Json*> byId;
  for (const auto& character : characters) byId[character["id"].get<std::string>()] = &character;
  Json out = Json::array();
  for (auto& scene : scenes) {
    Json sceneCharacters = Json::array();
    if (!scene.contains("characterIds")) scene["characterIds"] = Json::array();
    for (const auto& id : scene["characterIds"]) {
      // With records for c1 and c2, the ids ["c2", 7, "c9"] yield c2 alone: a non-string id is
      // treated like an unknown one. The scene's characterIds list itself is left unchanged.
      const auto found = id.is_string() ? byId.find(id.get<std::string>()) : byId.end();
      if (found != byId.end()) sceneCharacters.push_back(*found->second);
    }
    scene["characters"] = std::move(sceneCharacters);
    out.push_back(std::move(scene));
  }
  return out;
}

Json outlineEntries(std::vector<Json> outlines) {
  Json out = Json::array();
  for (const auto& outline : outlines) {
    Json entry = Json::object();
    // A field the outline lacks is left out of the entry rather than set to null.
    for (const char* field : {"id", "level", "title", "documentOrder", "color"}) {
      if (outline.contains(field)) entry[field] = outline[field];
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

Json defaultTitlePage(const std::string& scriptTitle) {
  Json page = Json::object();
  for (const char* field : kTitlePageFields) page[field] = "";
  page["title"] = scriptTitle;
  return page;
}

Result<std::optional<Json>> ScriptActivation::load(const std::string& scriptId) {
  auto found = store_.database.get(store::Collection::Scripts, scriptId);
  if (!found) return Result<std::optional<Json>>::failure(found.error());
  // An empty optional is a success without a script; failure is kept for a store that could not be
  // read.
  if (!found.value() || store::isTrashed(*found.value())) return std::optional<Json>();
  Json script = std::move(*found.value());

  Json answer = Json::object();
  auto content = readableContent(store_.contents, script);
  const std::optional<Json> titlePageRecord = store_.accessors.loadScriptMetadata(scriptId);
  Json characters = list(store_.accessors.loadCharacters(scriptId));
  const Json cursor = script.contains("cursorPosition") && script["cursorPosition"].is_string()
                          ? script["cursorPosition"]
                          : Json(nullptr);
  const std::string title = script.value("title", std::string());
  // The stored text, possibly compressed, leaves the record only after readableContent has used
  // it; the answer carries the readable text under its own key.
  script.erase("content");
  answer["script"] = std::move(script);
  if (content) {
    answer["content"] = std::move(content).value();
    answer["documentStatus"] = "ok";
  } else {
    log::error("[ScriptLoader]", "Script document cannot be read for ID: " + scriptId, content.error());
    answer["content"] = "";
    answer["documentStatus"] = "unreadable";
    answer["documentError"] = content.error();
  }
  answer["cursorPosition"] = cursor;
  answer["titlePage"] = titlePageOf(titlePageRecord, title);
  answer["hasTitlePageRecord"] = titlePageRecord.has_value();
  // Has to run before characters is moved into the answer below, or the lookup would work on a
  // moved-from list.
  answer["scenes"] = scenesWithCharacters(store_.accessors.loadScenes(scriptId), characters);
  answer["outlines"] = outlineEntries(store_.accessors.loadOutlines(scriptId));
  answer["characters"] = std::move(characters);
  answer["locations"] = list(store_.accessors.loadLocations(scriptId));
  answer["props"] = list(store_.accessors.loadProps(scriptId));
  answer["notes"] = list(store_.accessors.loadNotes(scriptId));
  return std::optional<Json>(std::move(answer));
}

}  // namespace varlune::app
