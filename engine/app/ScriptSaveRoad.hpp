// The save road of a script's text: one call stores the content (encoded), the derived records computed from it and
// the notes' scenes, in ONE transaction, and then tells the interface ("scripts.saved"). A failure anywhere leaves
// the old content and the old derived records as they were.
//
// Saves run on the engine loop, one at a time: two saves of one script can never interleave, and the derived
// records stored are always those of the content stored with them (there is no separate, possibly stale, entity
// answer to apply).
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Result.hpp"
#include "engine/store/ChangeRecorder.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/Database.hpp"
#include "engine/store/RecordStore.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varlune::app {

using Json = nlohmann::ordered_json;

// The work done before the transaction: reading the document, the entity calculation, the encoding.
struct PreparedContent {
  std::string scriptId;
  store::StoredContent stored;
  analysis::EntityLists lists;
  std::map<std::string, std::string> sceneOfComment;  // inline mark id -> scene id
};

// A replication entry of a change, written in the transaction that makes the change.
struct QueuedChange {
  store::Collection collection;
  std::string id;
  store::ChangeOperation operation;
  std::optional<Json> data;
};

class ScriptSaveRoad {
 public:
  // The event sent after each durable content save, with the same data as the answer.
  static constexpr const char* kSavedEvent = "scripts.saved";

  ScriptSaveRoad(store::RecordStore& records, store::ContentManager& contents, EventSink& events)
      : records_(records), contents_(contents), events_(events) {}

  // Told after each durable content save (automatic versioning follows the saves through it).
  using SavedListener = std::function<void(const std::string& scriptId, const std::string& content)>;
  void setSavedListener(SavedListener listener) { savedListener_ = std::move(listener); }

  // Answers {scriptId, savedAt, entities, reassignedNotes}. Fails with "Script not found" for an unknown script and
  // for text that is not a readable document (nothing is stored then).
  Result<Json> saveContent(const std::string& scriptId, const std::string& content);

  // Stores a scene reorder as one step: the moved text, the scene records in their new order (fields of
  // sceneRecordFields) and the outlines' new `documentOrder` ({id, documentOrder}; unknown outlines are passed over),
  // without recomputing the derived records: the moved records keep their ids, colours and notes. Answers
  // {scriptId, savedAt, scenes} with the stored scene records. On any failure nothing is stored.
  Result<Json> saveReorderedScenes(const std::string& scriptId, const std::string& content, const Json& scenes,
                                   const Json& outlines);

  // A note and its marks as one step: the text (with the note's comment runs added, recoloured or removed) saved as
  // saveContent saves it, and in the same transaction the note record put (`note`: the whole record, merged over the
  // stored one; it must belong to the script) or removed (`removeNoteId`). Answers as saveContent; on any failure
  // neither the text nor the note is stored.
  Result<Json> saveContentWithNote(const std::string& scriptId, const std::string& content, const Json& note,
                                   const std::string& removeNoteId);

  // The pieces, for a caller that creates a script and its content in a transaction of its own.
  Result<PreparedContent> prepare(const std::string& scriptId, const std::string& content);
  // Inside the caller's transaction: merges the content into `script` and writes it, writes the derived records and
  // moves notes. Returns {entities, reassignedNotes}; the entries to queue are appended to `changes`.
  Json apply(store::Writer& writer, const PreparedContent& prepared, Json script, std::int64_t nowMs,
             std::vector<QueuedChange>& changes);
  // Writes the entries inside the transaction of their changes; committed() once it has committed.
  void queue(store::Writer& writer, const std::vector<QueuedChange>& changes);
  void committed();

 private:
  // Sets the stored content on `script` and writes it (inside the caller's transaction).
  void writeContent(store::Writer& writer, const store::StoredContent& stored, Json script, std::int64_t nowMs,
                    std::vector<QueuedChange>& changes);

  store::RecordStore& records_;
  store::ContentManager& contents_;
  EventSink& events_;
  SavedListener savedListener_;
};

}  // namespace varlune::app
