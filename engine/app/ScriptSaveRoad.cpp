/*
 * Turns one save of a script's text into a set of record writes and replication entries that
 * commit together. Both public saves read and encode the text first, then open a transaction in
 * which each changed record is put and a matching entry is appended to a shared list, which is
 * queued just before the transaction ends. A content save recomputes the derived records through
 * prepare and apply, while a reorder stores the scenes and outline positions it is given.
 * Listeners hear of a save only after the commit.
 */
#include "engine/app/ScriptSaveRoad.hpp"

#include "engine/analysis/entities/CommentScenes.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/app/DerivedRecords.hpp"
#include "engine/app/RecordIdentity.hpp"
#include "engine/app/StoreWrite.hpp"
#include "engine/common/Log.hpp"
#include "engine/document/StoredDocument.hpp"

#include <stdexcept>

namespace varlune::app {
namespace {

using store::ChangeOperation;
using store::Collection;

constexpr const char* kPrefix = "[Script Integration]";

// A failed find leaves as an exception, because apply returns plain Json and has no other way to
// report it. An empty result is not a failure.
std::vector<Json> storedOf(store::Database& database, Collection collection, const std::string& scriptId) {
  auto found = database.find(collection, store::Filter{"scriptId", scriptId});
  if (!found) throw std::runtime_error(found.error());
  return std::move(found).value();
}

// Callers mark a record before they put it and before they copy or move it into the change list,
// so the stored record and its replication entry carry the same time and status.
void markWritten(Json& record, std::int64_t nowMs) {
  record["syncStatus"] = "pending";
  record["localModifiedAt"] = nowMs;
}

}  // namespace

// Touches no record, so a text that cannot be read fails here before a transaction is opened. The
// scene lists are computed before the comment map, which is built from them.
Result<PreparedContent> ScriptSaveRoad::prepare(const std::string& scriptId, const std::string& content) {
  auto document = document::readDocument(content);
  if (!document) {
    return Result<PreparedContent>::failure("The document could not be read: " + document.error());
  }
  PreparedContent prepared;
  prepared.scriptId = scriptId;
  prepared.lists = analysis::calculateEntities(document.value(), scriptId);
  prepared.sceneOfComment = analysis::commentScenes(document.value(), prepared.lists.scenes);
  if (content.empty()) {
    prepared.stored.stored.clear();  // a script without content is stored plain
  } else {
    prepared.stored = contents_.storeContent(scriptId, content);
  }
  return prepared;
}

void ScriptSaveRoad::writeContent(store::Writer& writer, const store::StoredContent& stored, Json script,
                                  std::int64_t nowMs, std::vector<QueuedChange>& changes) {
  // The id is copied out first because the record itself is moved into the change list at the end.
  const std::string scriptId = script["id"].get<std::string>();
  script["content"] = stored.stored;
  // The flag has to be written together with the content it describes: a reader passes both to the
  // content manager to get the text back.
  script["isCompressed"] = stored.strategy.isCompressed;
  script["originalSize"] = stored.strategy.originalSize;
  script["compressedSize"] = stored.strategy.storedSize;
  markWritten(script, nowMs);
  writer.put(Collection::Scripts, script);
  changes.push_back({Collection::Scripts, scriptId, ChangeOperation::Update, std::move(script)});
}

Json ScriptSaveRoad::apply(store::Writer& writer, const PreparedContent& prepared, Json script, std::int64_t nowMs,
                           std::vector<QueuedChange>& changes) {
  store::Database& database = records_.database();
  const std::string& scriptId = prepared.scriptId;
  writeContent(writer, prepared.stored, std::move(script), nowMs, changes);

  StoredDerived stored;
  for (Collection collection : kDerivedCollections) {
    for (auto& record : storedOf(database, collection, scriptId)) {
      // The id is taken as a separate string before emplace moves the record into the map, so the
      // key is intact.
      stored[collection].emplace(record["id"].get<std::string>(), std::move(record));
    }
  }
  // The computed scenes and outlines continue the stored records they stand for, so a move, an insertion above or
  // a retitling keeps the writer's colours and the notes filed under them.
  analysis::EntityLists lists = prepared.lists;
  // Like the lists, this map is copied because carrying identities over may alter it. The prepared
  // content stays as it was for another run of the transaction.
  std::map<std::string, std::string> sceneOfComment = prepared.sceneOfComment;
  carryRecordIdentities(lists, stored, sceneOfComment);
  // The plan is made from lists that already bear the carried-over ids. Made earlier, it would
  // compare the stored records with ids they do not have.
  DerivedPlan plan = planDerivedRecords(lists, scriptId, stored);
  for (auto& [collection, record] : plan.writes) {
    const std::string id = record["id"].get<std::string>();
    // Whether the id was among the stored records decides the entry: a scene already stored is
    // queued as an update, one with a new id as a create.
    const bool existed = stored[collection].count(id) != 0;
    markWritten(record, nowMs);
    writer.put(collection, record);
    changes.push_back({collection, id, existed ? ChangeOperation::Update : ChangeOperation::Create, record});
  }
  for (const auto& [collection, id] : plan.removals) {
    // A delete is queued only when the writer reports that it removed something.
    if (writer.remove(collection, id, nowMs)) {
      changes.push_back({collection, id, ChangeOperation::Delete, Json{{"scriptId", scriptId}}});  // its owner
    }
  }

  // Notes follow their marked text into the scene it now stands in; a mark not found keeps its note's scene.
  Json reassigned = Json::array();
  for (auto& note : storedOf(database, Collection::Notes, scriptId)) {
    const auto mark = sceneOfComment.find(note.value("inlineMarkId", std::string()));
    // A note already in the right scene is neither rewritten nor queued. For example, if mark m1
    // now stands in scene s4, a note stored with s2 is moved to s4 and reported, while one stored
    // with s4 is passed over.
    if (mark == sceneOfComment.end() || note.value("sceneId", std::string()) == mark->second) continue;
    note["sceneId"] = mark->second;
    markWritten(note, nowMs);
    writer.put(Collection::Notes, note);
    const std::string id = note["id"].get<std::string>();
    reassigned.push_back(Json{{"id", id}, {"sceneId", mark->second}});
    changes.push_back({Collection::Notes, id, ChangeOperation::Update, std::move(note)});
  }
  return Json{{"entities", std::move(plan.entities)}, {"reassignedNotes", std::move(reassigned)}};
}

// Entries are recorded in the order they were appended. A new note whose scene is then set by
// apply has two, a create followed by an update, and they must stay in that order.
void ScriptSaveRoad::queue(store::Writer& writer, const std::vector<QueuedChange>& changes) {
  for (const auto& change : changes) {
    records_.record(writer, change.collection, change.id, change.operation, change.data);
  }
}

void ScriptSaveRoad::committed() { records_.committed(); }

// A null note and an empty removeNoteId switch off both note steps, leaving just the text and what
// is derived from it.
Result<Json> ScriptSaveRoad::saveContent(const std::string& scriptId, const std::string& content) {
  return saveContentWithNote(scriptId, content, Json(), std::string());
}

Result<Json> ScriptSaveRoad::saveContentWithNote(const std::string& scriptId, const std::string& content,
                                                 const Json& note, const std::string& removeNoteId) {
  if (!note.is_null()) {
    // A note without a scriptId passes, since the default is this script's id; one naming another
    // script is refused before any work is done.
    if (!note.is_object() || !note.contains("id") || !note["id"].is_string() || !note.contains("inlineMarkId") ||
        !note["inlineMarkId"].is_string() || note.value("scriptId", scriptId) != scriptId) {
      log::error(kPrefix, "Error saving comment:", "a note needs a string id and inlineMarkId of this script");
      return Result<Json>::failure("A note needs a string id and inlineMarkId of this script");
    }
  }
  auto prepared = prepare(scriptId, content);
  if (!prepared) {
    log::error(kPrefix, "Error saving script:", prepared.error());
    return Result<Json>::failure(prepared.error());
  }
  std::vector<QueuedChange> changes;
  Json saved;
  // Read once, outside the transaction, so the records, the removal and the answer's savedAt share
  // one time even if the write is tried again.
  const std::int64_t now = records_.nowMs();
  const Status written = writeCheckedWithRetries(records_.database(), [&](store::Writer& writer) -> Status {
    // The body can run more than once; without this, entries of an abandoned attempt would be
    // queued again.
    changes.clear();
    auto script = writer.get(Collection::Scripts, scriptId);
    if (!script) return Status::failure("Script not found");
    // The note goes in first, so that the notes' scenes set below include it.
    if (!note.is_null()) {
      const std::string id = note["id"].get<std::string>();
      auto current = writer.get(Collection::Notes, id);
      // An id already used by another script's note must not be taken over, so the whole save
      // fails, text included.
      if (current && current->value("scriptId", std::string()) != scriptId) {
        return Status::failure("The note belongs to another script");
      }
      Json record = current ? std::move(*current) : Json::object();
      // Merges field by field: a stored note with content A and sceneId s2, given just content B,
      // ends with content B and still s2.
      for (const auto& [field, value] : note.items()) record[field] = value;
      record["scriptId"] = scriptId;
      markWritten(record, now);
      writer.put(Collection::Notes, record);
      changes.push_back({Collection::Notes, id, current ? ChangeOperation::Update : ChangeOperation::Create, record});
    }
    if (!removeNoteId.empty()) {
      auto current = writer.get(Collection::Notes, removeNoteId);
      if (!current || current->value("scriptId", std::string()) != scriptId) return Status::failure("Note not found");
      if (writer.remove(Collection::Notes, removeNoteId, now)) {
        changes.push_back({Collection::Notes, removeNoteId, ChangeOperation::Delete, {}});
      }
    }
    // Runs after the note steps, so a note removed above is no longer there to be given a scene.
    saved = apply(writer, prepared.value(), std::move(*script), now, changes);
    queue(writer, changes);
    return ok();
  });
  if (!written) {
    log::error(kPrefix, "Error saving script:", written.error());
    return Result<Json>::failure(written.error());
  }
  committed();
  Json answer{{"scriptId", scriptId},
              {"savedAt", now},
              {"entities", std::move(saved["entities"])},
              {"reassignedNotes", std::move(saved["reassignedNotes"])}};
  events_.emit(kSavedEvent, answer);
  if (savedListener_) savedListener_(scriptId, content);
  return answer;
}

Result<Json> ScriptSaveRoad::saveReorderedScenes(const std::string& scriptId, const std::string& content,
                                                 const Json& scenes, const Json& outlines) {
  auto document = document::readDocument(content);
  if (!document) {
    log::error(kPrefix, "Error saving reordered scenes:", document.error());
    return Result<Json>::failure("The document could not be read: " + document.error());
  }
  // Encoded once before the transaction, so a repeated attempt reuses the result.
  const store::StoredContent storedContent = contents_.storeContent(scriptId, content);
  std::vector<QueuedChange> changes;
  Json storedScenes = Json::array();
  const std::int64_t now = records_.nowMs();
  const Status written = writeCheckedWithRetries(records_.database(), [&](store::Writer& writer) -> Status {
    changes.clear();
    // Emptied along with the changes, or a second attempt would list each scene twice in the
    // answer.
    storedScenes = Json::array();
    auto script = writer.get(Collection::Scripts, scriptId);
    if (!script) return Status::failure("Script not found");
    writeContent(writer, storedContent, std::move(*script), now, changes);
    for (const auto& scene : scenes) {
      if (!scene.is_object() || !scene.contains("id") || !scene["id"].is_string()) {
        return Status::failure("every scene needs a string id");
      }
      const Json fields = sceneRecordFields(scene, scriptId);
      const std::string id = fields["id"].get<std::string>();
      auto current = writer.get(Collection::Scenes, id);
      Json record = current ? std::move(*current) : Json::object();
      // Fields outside the reordered set survive from the stored record; a scene not stored yet
      // starts from an empty object.
      for (const auto& [field, value] : fields.items()) record[field] = value;
      markWritten(record, now);
      writer.put(Collection::Scenes, record);
      changes.push_back({Collection::Scenes, id, current ? ChangeOperation::Update : ChangeOperation::Create, record});
      // Moved last, after the put and the change entry have used the record.
      storedScenes.push_back(std::move(record));
    }
    for (const auto& outline : outlines) {
      if (!outline.is_object() || !outline.contains("id") || !outline["id"].is_string() ||
          !outline.contains("documentOrder") || !outline["documentOrder"].is_number_integer()) {
        return Status::failure("every outline needs a string id and an integer documentOrder");
      }
      const std::string id = outline["id"].get<std::string>();
      auto current = writer.get(Collection::Outlines, id);
      if (!current || current->value("scriptId", std::string()) != scriptId) continue;
      // An outline stored at 3 and sent as 3 costs no write and no entry; sent as 5, it is
      // rewritten and queued.
      if ((*current)["documentOrder"] == outline["documentOrder"]) continue;
      (*current)["documentOrder"] = outline["documentOrder"];
      markWritten(*current, now);
      writer.put(Collection::Outlines, *current);
      changes.push_back({Collection::Outlines, id, ChangeOperation::Update, *current});
    }
    queue(writer, changes);
    return ok();
  });
  if (!written) {
    log::error(kPrefix, "Error saving reordered scenes:", written.error());
    return Result<Json>::failure(written.error());
  }
  committed();
  // The listener is told as after a content save, but no saved event is emitted here; the caller
  // gets the stored scenes in the answer.
  if (savedListener_) savedListener_(scriptId, content);
  return Json{{"scriptId", scriptId}, {"savedAt", now}, {"scenes", std::move(storedScenes)}};
}

}  // namespace varlune::app
