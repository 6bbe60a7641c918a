/*
 * Compares a script's freshly computed entities with its stored records and plans what to write
 * and what to remove, without touching the store. planDerivedRecords puts the entities through a
 * Planner, which lays the computed fields over the stored record and remembers the id; stored ids
 * that were not put are then listed for removal. Alongside, it builds the interface's lists,
 * adding the kept colours and descriptions from the stored records.
 */
#include "engine/app/DerivedRecords.hpp"

namespace varlune::app {
namespace {

using store::Collection;

// Answers null both for a collection with nothing stored and for an unknown id. The pointer leads
// into the given map and holds as long as that map is unchanged.
const Json* storedRecord(const StoredDerived& stored, Collection collection, const std::string& id) {
  const auto kind = stored.find(collection);
  if (kind == stored.end()) return nullptr;
  const auto record = kind->second.find(id);
  return record == kind->second.end() ? nullptr : &record->second;
}

// A kept string field of the stored record ("color", "description"), when there is a non-empty one.
std::optional<std::string> kept(const Json* record, const char* field) {
  if (record == nullptr) return std::nullopt;
  const auto found = record->find(field);
  if (found == record->end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Fills the plan it refers to. The calls of put must all come before removeUnseen, which judges by
// the ids that put has collected.
class Planner {
 public:
  Planner(const std::string& scriptId, const StoredDerived& stored, DerivedPlan& plan)
      : scriptId_(scriptId), stored_(stored), plan_(plan) {}

  // Starts from the stored record (so fields this program does not compute are kept), sets the computed fields and
  // schedules a write when anything changed.
  void put(Collection collection, const std::string& id, const Json& computed, const std::vector<const char*>& absent) {
    // Marked even when nothing changes below, or removeUnseen would remove an unchanged record.
    seen_[collection].insert(id);
    const Json* stored = storedRecord(stored_, collection, id);
    Json record = stored != nullptr ? *stored : Json{{"id", id}};
    // Setting an existing key of an ordered_json keeps its place, so a record with the same values
    // still compares equal below. A stored {title: "A", color: "red"} with the computed title "B"
    // becomes {title: "B", color: "red"} and is written.
    for (const auto& [field, value] : computed.items()) record[field] = value;
    // The record began as the stored one, so a computed field that is now missing has to be erased
    // or its old value would stay.
    for (const char* field : absent) record.erase(field);
    record["scriptId"] = scriptId_;
    // The record is the stored one with the computed fields set over it: equal means nothing changed.
    if (stored == nullptr || record != *stored) plan_.writes.emplace_back(collection, std::move(record));
  }

  // With s1 and s2 stored and s1 alone put, s2 is removed. A collection for which nothing was put
  // has an empty seen set, so all its stored records go.
  void removeUnseen() {
    for (Collection collection : kDerivedCollections) {
      const auto kind = stored_.find(collection);
      if (kind == stored_.end()) continue;
      for (const auto& [id, record] : kind->second) {
        if (!seen_[collection].count(id)) plan_.removals.emplace_back(collection, id);
      }
    }
  }

 private:
  const std::string& scriptId_;
  const StoredDerived& stored_;
  DerivedPlan& plan_;
  std::map<Collection, std::set<std::string>> seen_;
};

Json namedList(Planner& planner, const StoredDerived& stored, Collection collection,
               const std::vector<analysis::NamedEntity>& entities) {
  Json list = Json::array();
  for (const auto& entity : entities) {
    Json json = analysis::toJson(entity);
    const auto description = kept(storedRecord(stored, collection, entity.id), "description");
    // The description is not among the computed fields, so put leaves the stored one in the
    // record; the interface's entry needs it added separately. The colour here is computed and
    // overwrites the stored one.
    planner.put(collection, entity.id, Json{{"name", entity.name}, {"color", entity.color}}, {});
    if (description) json["description"] = *description;
    list.push_back(std::move(json));
  }
  return list;
}

}  // namespace

// The stored map must hold this script's records alone, since any id in it without a matching
// entity is planned for removal.
DerivedPlan planDerivedRecords(const analysis::EntityLists& lists, const std::string& scriptId,
                               const StoredDerived& stored) {
  DerivedPlan plan;
  Planner planner(scriptId, stored, plan);
  Json scenes = Json::array();
  for (const auto& scene : lists.scenes) {
    Json json = analysis::toJson(scene);
    Json characterIds = Json::array();
    for (const auto& character : scene.characters) characterIds.push_back(character.id);
    Json fields{{"number", scene.number},
                {"title", scene.title},
                {"documentOrder", scene.documentOrder},
                {"characterIds", characterIds}};
    if (scene.excerpt) fields["excerpt"] = *scene.excerpt;
    // A scene that has lost its excerpt names the field as absent, so the stored excerpt is
    // erased.
    planner.put(Collection::Scenes, scene.id, fields, scene.excerpt ? std::vector<const char*>{}
                                                                     : std::vector<const char*>{"excerpt"});
    if (auto color = kept(storedRecord(stored, Collection::Scenes, scene.id), "color")) json["color"] = *color;
    scenes.push_back(std::move(json));
  }
  Json outlines = Json::array();
  for (const auto& outline : lists.outlines) {
    Json json = analysis::toJson(outline);
    planner.put(Collection::Outlines, outline.id,
                Json{{"level", outline.level}, {"title", outline.title}, {"documentOrder", outline.documentOrder}},
                {});
    if (auto color = kept(storedRecord(stored, Collection::Outlines, outline.id), "color")) json["color"] = *color;
    outlines.push_back(std::move(json));
  }
  // The namedList calls in this initializer also put their records, from left to right, so the
  // writes follow the order of kDerivedCollections. removeUnseen has to wait until they are done,
  // or it would list the characters, locations and props for removal.
  plan.entities = Json{{"scenes", std::move(scenes)},
                       {"outlines", std::move(outlines)},
                       {"characters", namedList(planner, stored, Collection::Characters, lists.characters)},
                       {"locations", namedList(planner, stored, Collection::Locations, lists.locations)},
                       {"props", namedList(planner, stored, Collection::Props, lists.props)}};
  planner.removeUnseen();
  return plan;
}

// Missing and null fields are both left out: {id: "s1", color: null, extra: 1} gives id and
// scriptId alone. The scriptId comes from the argument, whatever the scene says.
Json sceneRecordFields(const Json& scene, const std::string& scriptId) {
  Json record = Json::object();
  for (const char* field : {"id", "number", "title", "excerpt", "color", "documentOrder", "characterIds"}) {
    const auto found = scene.find(field);
    if (found != scene.end() && !found->is_null()) record[field] = *found;
  }
  record["scriptId"] = scriptId;
  return record;
}

}  // namespace varlune::app
