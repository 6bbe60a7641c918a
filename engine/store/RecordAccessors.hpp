// Per-collection accessors for the records derived from a script (scenes, outlines, characters, locations, props),
// notes, title pages and user preferences. A save without an id throws std::invalid_argument with the collection's
// message; everything else reports failures as values: loads log and yield an empty list or nothing, updates
// yield false.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/RecordStore.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varlune::store {

class RecordAccessors {
 public:
  explicit RecordAccessors(RecordStore& records) : records_(records) {}

  Result<Json> saveScene(const Json& fields);
  Result<Json> saveOutline(const Json& fields);
  Result<Json> saveCharacter(const Json& fields);
  Result<Json> saveLocation(const Json& fields);
  Result<Json> saveProp(const Json& fields);
  Result<Json> saveNote(const Json& fields);
  Result<Json> saveScriptMetadata(const Json& fields);
  Result<Json> saveUserPreferences(const Json& fields);

  std::vector<Json> loadScenes(const std::string& scriptId);    // by documentOrder
  std::vector<Json> loadOutlines(const std::string& scriptId);  // by documentOrder
  std::vector<Json> loadCharacters(const std::string& scriptId);  // by id
  std::vector<Json> loadLocations(const std::string& scriptId);
  std::vector<Json> loadProps(const std::string& scriptId);
  std::vector<Json> loadNotes(const std::string& scriptId);  // unresolved, newest createdAt first
  std::optional<Json> loadScriptMetadata(const std::string& scriptId);
  std::optional<Json> loadUserPreferences(const std::string& userId);

  // An empty colour removes the field. Queue the whole record.
  bool updateSceneColor(const std::string& id, const std::string& color);
  bool updateOutlineColor(const std::string& id, const std::string& color);
  // Change the field and updatedAt with one timestamp; queue only id, the field and updatedAt.
  bool updateNoteContent(const std::string& id, const std::string& content);
  bool updateNoteColor(const std::string& id, const std::string& color);
  bool deleteNote(const std::string& id);

 private:
  Result<Json> save(Collection collection, const Json& fields, const char* missingIdMessage);
  std::vector<Json> load(Collection collection, const std::string& scriptId, std::optional<Order> order,
                         const char* failureMessage);
  bool updateColor(Collection collection, const std::string& id, const std::string& color, const char* message);
  bool updateNoteField(const std::string& id, const char* field, const std::string& value, const char* message);

  RecordStore& records_;
};

// Throws std::invalid_argument(message) unless fields is an object with an id.
void requireId(const Json& fields, const char* message);

}  // namespace varlune::store
