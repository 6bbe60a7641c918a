#include "engine/app/ScriptSaveRoad.hpp"

#include "engine/analysis/entities/CommentScenes.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/app/DerivedRecords.hpp"
#include "engine/app/StoreWrite.hpp"
#include "engine/common/Log.hpp"
#include "engine/document/StoredDocument.hpp"

#include <stdexcept>

namespace varlune::app {
namespace {

using store::ChangeOperation;
using store::Collection;

constexpr const char* kPrefix = "[Script Integration]";

std::vector<Json> storedOf(store::Database& database, Collection collection, const std::string& scriptId) {
  auto found = database.find(collection, store::Filter{"scriptId", scriptId});
  if (!found) throw std::runtime_error(found.error());
  return std::move(found).value();
}

void markWritten(Json& record, std::int64_t nowMs) {
  record["syncStatus"] = "pending";
  record["localModifiedAt"] = nowMs;
}

}  // namespace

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

Json ScriptSaveRoad::apply(store::Writer& writer, const PreparedContent& prepared, Json script, std::int64_t nowMs,
                           std::vector<QueuedChange>& changes) {
  store::Database& database = records_.database();
  const std::string& scriptId = prepared.scriptId;

  script["content"] = prepared.stored.stored;
  script["isCompressed"] = prepared.stored.strategy.isCompressed;
  script["originalSize"] = prepared.stored.strategy.originalSize;
  script["compressedSize"] = prepared.stored.strategy.storedSize;
  markWritten(script, nowMs);
  writer.put(Collection::Scripts, script);
  changes.push_back({Collection::Scripts, scriptId, ChangeOperation::Update, script});

  StoredDerived stored;
  for (Collection collection : kDerivedCollections) {
    for (auto& record : storedOf(database, collection, scriptId)) {
      stored[collection].emplace(record["id"].get<std::string>(), std::move(record));
    }
  }
  DerivedPlan plan = planDerivedRecords(prepared.lists, scriptId, stored);
  for (auto& [collection, record] : plan.writes) {
    const std::string id = record["id"].get<std::string>();
    const bool existed = stored[collection].count(id) != 0;
    markWritten(record, nowMs);
    writer.put(collection, record);
    changes.push_back({collection, id, existed ? ChangeOperation::Update : ChangeOperation::Create, record});
  }
  for (const auto& [collection, id] : plan.removals) {
    if (writer.remove(collection, id, nowMs)) changes.push_back({collection, id, ChangeOperation::Delete, {}});
  }

  // Notes follow their marked text into the scene it now stands in; a mark not found keeps its note's scene.
  Json reassigned = Json::array();
  for (auto& note : storedOf(database, Collection::Notes, scriptId)) {
    const auto mark = prepared.sceneOfComment.find(note.value("inlineMarkId", std::string()));
    if (mark == prepared.sceneOfComment.end() || note.value("sceneId", std::string()) == mark->second) continue;
    note["sceneId"] = mark->second;
    markWritten(note, nowMs);
    writer.put(Collection::Notes, note);
    const std::string id = note["id"].get<std::string>();
    reassigned.push_back(Json{{"id", id}, {"sceneId", mark->second}});
    changes.push_back({Collection::Notes, id, ChangeOperation::Update, std::move(note)});
  }
  return Json{{"entities", std::move(plan.entities)}, {"reassignedNotes", std::move(reassigned)}};
}

void ScriptSaveRoad::queue(store::Writer& writer, const std::vector<QueuedChange>& changes) {
  for (const auto& change : changes) {
    records_.record(writer, change.collection, change.id, change.operation, change.data);
  }
}

void ScriptSaveRoad::committed() { records_.committed(); }

Result<Json> ScriptSaveRoad::saveContent(const std::string& scriptId, const std::string& content) {
  auto prepared = prepare(scriptId, content);
  if (!prepared) {
    log::error(kPrefix, "Error saving script:", prepared.error());
    return Result<Json>::failure(prepared.error());
  }
  std::vector<QueuedChange> changes;
  Json saved;
  const std::int64_t now = records_.nowMs();
  const Status written = writeCheckedWithRetries(records_.database(), [&](store::Writer& writer) -> Status {
    changes.clear();
    auto script = writer.get(Collection::Scripts, scriptId);
    if (!script) return Status::failure("Script not found");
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

Result<Json> ScriptSaveRoad::saveReorderedScenes(const std::string& scriptId, const Json& scenes) {
  std::vector<QueuedChange> changes;
  Json storedScenes = Json::array();
  const std::int64_t now = records_.nowMs();
  const Status written = writeCheckedWithRetries(records_.database(), [&](store::Writer& writer) -> Status {
    changes.clear();
    storedScenes = Json::array();
    if (!writer.get(Collection::Scripts, scriptId)) return Status::failure("Script not found");
    for (const auto& scene : scenes) {
      if (!scene.is_object() || !scene.contains("id") || !scene["id"].is_string()) {
        return Status::failure("every scene needs a string id");
      }
      const Json fields = sceneRecordFields(scene, scriptId);
      const std::string id = fields["id"].get<std::string>();
      auto current = writer.get(Collection::Scenes, id);
      Json record = current ? std::move(*current) : Json::object();
      for (const auto& [field, value] : fields.items()) record[field] = value;
      markWritten(record, now);
      writer.put(Collection::Scenes, record);
      changes.push_back({Collection::Scenes, id, current ? ChangeOperation::Update : ChangeOperation::Create, record});
      storedScenes.push_back(std::move(record));
    }
    queue(writer, changes);
    return ok();
  });
  if (!written) {
    log::error(kPrefix, "Error saving reordered scenes:", written.error());
    return Result<Json>::failure(written.error());
  }
  committed();
  return storedScenes;
}

}  // namespace varlune::app
