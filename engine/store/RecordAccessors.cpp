/*
 * Gives each collection thin typed entry points over a few shared helpers that hold the real
 * logic. Saves check the id and then merge through RecordStore, loads filter by scriptId, and
 * colour and note edits run as in-place updates with their own replication entry. The public
 * methods mostly just choose the collection, the order and the message to log. Preferences differ
 * from the rest, as they are read by an id built from the user.
 */
#include "engine/store/RecordAccessors.hpp"

#include "engine/common/Log.hpp"

#include <algorithm>
#include <stdexcept>

namespace varlune::store {

void requireId(const Json& fields, const char* message) {
  // The order of the tests matters: contains must come before the indexing, because reading an
  // absent key of a const object is undefined. An id of 5 passes here and is turned down later by
  // saveRecord as a failure, while a null id throws.
  if (!fields.is_object() || !fields.contains("id") || fields["id"].is_null()) throw std::invalid_argument(message);
}

Result<Json> RecordAccessors::save(Collection collection, const Json& fields, const char* missingIdMessage) {
  requireId(fields, missingIdMessage);
  return records_.saveRecord(collection, fields);
}

Result<Json> RecordAccessors::saveScene(const Json& f) { return save(Collection::Scenes, f, "Scene ID is required"); }
Result<Json> RecordAccessors::saveOutline(const Json& f) {
  return save(Collection::Outlines, f, "Outline ID is required");
}
Result<Json> RecordAccessors::saveCharacter(const Json& f) {
  return save(Collection::Characters, f, "Character ID is required");
}
Result<Json> RecordAccessors::saveLocation(const Json& f) {
  return save(Collection::Locations, f, "Location ID is required");
}
Result<Json> RecordAccessors::saveProp(const Json& f) { return save(Collection::Props, f, "Prop ID is required"); }
Result<Json> RecordAccessors::saveNote(const Json& f) { return save(Collection::Notes, f, "Note ID is required"); }
Result<Json> RecordAccessors::saveScriptMetadata(const Json& f) {
  return save(Collection::ScriptMetadata, f, "Metadata ID is required");
}
Result<Json> RecordAccessors::saveUserPreferences(const Json& f) {
  return save(Collection::UserPreferences, f, "Preferences ID is required");
}

// An empty list can mean either that the script has no such records or that the query failed; only
// the log tells the two apart.
std::vector<Json> RecordAccessors::load(Collection collection, const std::string& scriptId,
                                        std::optional<Order> order, const char* failureMessage) {
  auto found = records_.database().find(collection, Filter{"scriptId", scriptId}, order);
  if (!found) {
    log::error("", failureMessage, found.error());
    return {};
  }
  return std::move(found).value();
}

std::vector<Json> RecordAccessors::loadScenes(const std::string& scriptId) {
  return load(Collection::Scenes, scriptId, Order{"documentOrder"}, "Error loading scenes:");
}
std::vector<Json> RecordAccessors::loadOutlines(const std::string& scriptId) {
  return load(Collection::Outlines, scriptId, Order{"documentOrder"}, "Error loading outlines:");
}
std::vector<Json> RecordAccessors::loadCharacters(const std::string& scriptId) {
  return load(Collection::Characters, scriptId, std::nullopt, "Error loading characters:");
}
std::vector<Json> RecordAccessors::loadLocations(const std::string& scriptId) {
  return load(Collection::Locations, scriptId, std::nullopt, "Error loading locations:");
}
std::vector<Json> RecordAccessors::loadProps(const std::string& scriptId) {
  return load(Collection::Props, scriptId, std::nullopt, "Error loading props:");
}

std::vector<Json> RecordAccessors::loadNotes(const std::string& scriptId) {
  std::vector<Json> notes =
      load(Collection::Notes, scriptId, Order{"createdAt", /*descending=*/true}, "Error loading notes:");
  // A note without isResolved counts as unresolved. Erasing keeps the remaining notes in the order
  // the query gave them, newest first.
  std::erase_if(notes, [](const Json& note) { return note.value("isResolved", false) == true; });
  return notes;
}

std::optional<Json> RecordAccessors::loadScriptMetadata(const std::string& scriptId) {
  auto found = records_.database().find(Collection::ScriptMetadata, Filter{"scriptId", scriptId});
  if (!found) {
    log::error("", "Error loading script metadata:", found.error());
    return std::nullopt;
  }
  // Metadata is looked up by its scriptId, not by its own id, so several records could match; the
  // first one found is returned.
  if (found->empty()) return std::nullopt;
  return found->front();
}

std::optional<Json> RecordAccessors::loadUserPreferences(const std::string& userId) {
  // User "u1" is read from "prefs-u1". saveUserPreferences does not add this prefix, so the caller
  // must save under the full id for the record to be found here.
  auto found = records_.database().get(Collection::UserPreferences, "prefs-" + userId);
  if (!found) {
    log::error("", "Error loading user preferences:", found.error());
    return std::nullopt;
  }
  return std::move(found).value();
}

// Passes no queueData, so the replication entry carries the whole updated record. False covers
// both a failed write and an unknown id, but only the failure is logged.
bool RecordAccessors::updateColor(Collection collection, const std::string& id, const std::string& color,
                                  const char* message) {
  auto updated = records_.updateInPlace(collection, id, [&color](Json& record, std::int64_t) {
    if (color.empty()) {
      record.erase("color");
    } else {
      record["color"] = color;
    }
  });
  if (!updated) {
    log::error("", message, updated.error());
    return false;
  }
  return updated->has_value();
}

bool RecordAccessors::updateSceneColor(const std::string& id, const std::string& color) {
  return updateColor(Collection::Scenes, id, color, "Error updating scene color:");
}
bool RecordAccessors::updateOutlineColor(const std::string& id, const std::string& color) {
  return updateColor(Collection::Outlines, id, color, "Error updating outline color:");
}

// The lambdas capture by reference, which holds because updateInPlace runs them before it returns.
// An empty value is stored as an empty string, so clearing a note's colour keeps the field, unlike
// updateColor.
bool RecordAccessors::updateNoteField(const std::string& id, const char* field, const std::string& value,
                                      const char* message) {
  auto updated = records_.updateInPlace(
      Collection::Notes, id,
      [&](Json& record, std::int64_t now) {
        record[field] = value;
        record["updatedAt"] = now;  // the same time as localModifiedAt
      },
      [&](const Json& record) {
        return Json{{"id", record["id"]}, {field, record[field]}, {"updatedAt", record["updatedAt"]}};
      });
  if (!updated) {
    log::error("", message, updated.error());
    return false;
  }
  return updated->has_value();
}

bool RecordAccessors::updateNoteContent(const std::string& id, const std::string& content) {
  return updateNoteField(id, "content", content, "Error updating note content:");
}
bool RecordAccessors::updateNoteColor(const std::string& id, const std::string& color) {
  return updateNoteField(id, "color", color, "Error updating note color:");
}

bool RecordAccessors::deleteNote(const std::string& id) {
  // The result also says whether a note was there, but that is not passed on: deleting an unknown
  // id returns true as well.
  auto removed = records_.removeRecord(Collection::Notes, id);
  if (!removed) {
    log::error("", "Error deleting note:", removed.error());
    return false;
  }
  return true;
}

}  // namespace varlune::store
