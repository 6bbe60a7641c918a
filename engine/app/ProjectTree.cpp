/*
 * Assembles a user's project tree as JSON, from projects down to the entities of their scripts.
 * ProjectTree::load reads each derived collection once and groups it by script id, then walks the
 * projects and picks the groups out, which spares a query per script for them. The user's saved
 * order is laid over the scripts of a project and over the private and public project lists.
 */
#include "engine/app/ProjectTree.hpp"

#include "engine/common/Log.hpp"
#include "engine/store/ScriptRecords.hpp"

#include <algorithm>
#include <map>

namespace varlune::app {
namespace {

using store::Collection;

// Records of a collection grouped by their scriptId, each group in the order given.
using ByScript = std::map<std::string, std::vector<Json>>;

// Reads the whole collection, so groups can belong to scripts outside the tree; those are simply
// not picked up. Records without a scriptId gather under the empty key.
Result<ByScript> groupedByScript(store::Database& database, Collection collection,
                                 std::optional<store::Order> order = std::nullopt) {
  auto found = database.find(collection, std::nullopt, order);
  if (!found) return Result<ByScript>::failure(found.error());
  ByScript grouped;
  for (auto& record : found.value()) grouped[record.value("scriptId", std::string())].push_back(std::move(record));
  return grouped;
}

// The record must have an id, because reading a missing key of a const object is undefined. A
// missing description is left out, while a missing colour becomes an empty string.
Json namedEntry(const Json& record) {
  Json entry{{"id", record["id"]}, {"name", record.value("name", std::string())}};
  if (record.contains("description")) entry["description"] = record["description"];
  entry["color"] = record.value("color", std::string());
  return entry;
}

// Null stands for a script without such records and gives an empty array, so the field is still
// present in the tree.
Json namedEntries(const std::vector<Json>* records) {
  Json out = Json::array();
  if (records != nullptr) {
    for (const auto& record : *records) out.push_back(namedEntry(record));
  }
  return out;
}

const std::vector<Json>* groupOf(const ByScript& grouped, const std::string& scriptId) {
  const auto found = grouped.find(scriptId);
  return found == grouped.end() ? nullptr : &found->second;
}

// Expands character ids into full entries. byId points into the characters array, which must stay
// in place during the call. Ids that are not strings or have no entry are dropped: ["c1", "c9"]
// with c1 alone known gives one character.
Json sceneEntries(const std::vector<Json>* scenes, const Json& characters) {
  std::map<std::string, const Json*> byId;
  for (const auto& character : characters) byId[character["id"].get<std::string>()] = &character;
  Json out = Json::array();
  if (scenes == nullptr) return out;
  for (const auto& scene : *scenes) {
    Json entry{{"id", scene["id"]},
               {"documentOrder", scene.value("documentOrder", 0)},
               {"number", scene.value("number", 0.0)},
               {"title", scene.value("title", std::string())}};
    if (scene.contains("excerpt")) entry["excerpt"] = scene["excerpt"];
    if (scene.contains("color")) entry["color"] = scene["color"];
    Json sceneCharacters = Json::array();
    for (const auto& id : scene.value("characterIds", Json::array())) {
      const auto found = id.is_string() ? byId.find(id.get<std::string>()) : byId.end();
      if (found != byId.end()) sceneCharacters.push_back(*found->second);
    }
    entry["characters"] = std::move(sceneCharacters);
    out.push_back(std::move(entry));
  }
  return out;
}

// The user's order object (uiOrder JSON text in the preferences); an empty object when there is none or it
// cannot be read.
Json orderObject(store::StoreServices& store, const std::string& userId) {
  const auto preferences = store.accessors.loadUserPreferences(userId);
  if (!preferences || !preferences->contains("uiOrder") || !(*preferences)["uiOrder"].is_string()) {
    return Json::object();
  }
  // With exceptions off, broken text parses to a discarded value, which is not an object and so
  // falls back to the empty order.
  Json order = Json::parse((*preferences)["uiOrder"].get<std::string>(), nullptr, /*allow_exceptions=*/false);
  return order.is_object() ? order : Json::object();
}

// Answers a shared null value when the name is missing or the value is not an object, so calls can
// be nested without checks between them. Otherwise the reference leads into the object passed in,
// which must outlive it.
const Json& member(const Json& object, const std::string& name) {
  static const Json kNone;
  const auto found = object.find(name);
  return found == object.end() ? kNone : *found;
}

}  // namespace

// Sorts by place in the list; a missing or empty list leaves the records as they came. With the
// order ["b", "a"], the records a, x, b get the ranks 1, 3 and 0 and end as b, a, x. The sort is
// stable, so unlisted records keep their order among themselves.
void applyDisplayOrder(std::vector<Json>& records, const Json& orderList) {
  if (!orderList.is_array() || orderList.empty()) return;
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < orderList.size(); ++i) {
    // emplace keeps the first position when an id is listed twice.
    if (orderList[i].is_string()) position.emplace(orderList[i].get<std::string>(), i);
  }
  const auto rank = [&position](const Json& record) {
    const auto found = position.find(record.value("id", std::string()));
    return found == position.end() ? position.size() + 1 : found->second;
  };
  std::stable_sort(records.begin(), records.end(),
                   [&rank](const Json& a, const Json& b) { return rank(a) < rank(b); });
}

Result<Json> ProjectTree::load(const std::string& userId) {
  std::vector<Json> projects = store_.projects.loadProjects(userId);
  auto scenes = groupedByScript(store_.database, Collection::Scenes, store::Order{"documentOrder"});
  auto characters = groupedByScript(store_.database, Collection::Characters);
  auto locations = groupedByScript(store_.database, Collection::Locations);
  auto props = groupedByScript(store_.database, Collection::Props);
  // One collection that cannot be read fails the whole load, so a partial tree is not mistaken for
  // a full one.
  for (const auto* group : {&scenes, &characters, &locations, &props}) {
    if (!*group) {
      log::error("", "Error loading projects from database:", group->error());
      return Result<Json>::failure(group->error());
    }
  }
  const Json order = orderObject(store_, userId);

  std::vector<Json> privateProjects;
  std::vector<Json> publicProjects;
  for (const auto& project : projects) {
    const std::string projectId = project["id"].get<std::string>();
    std::vector<Json> scripts = store_.scripts.loadScripts(projectId);
    // The script order is kept per project, as in {"scripts": {"p1": ["s2", "s1"]}}, while the
    // project orders are plain lists at the top level.
    applyDisplayOrder(scripts, member(member(order, "scripts"), projectId));
    Json scriptEntries = Json::array();
    for (const auto& script : scripts) {
      const std::string scriptId = script["id"].get<std::string>();
      Json scriptCharacters = namedEntries(groupOf(characters.value(), scriptId));
      Json entry{{"id", scriptId},
                 {"title", script.value("title", std::string())},
                 {"isFavorite", script.value("isFavorite", false)},
                 {"projectId", projectId}};
      // Must come before scriptCharacters is moved into the entry on the next line, since the
      // scenes copy their characters from it.
      entry["scenes"] = sceneEntries(groupOf(scenes.value(), scriptId), scriptCharacters);
      entry["characters"] = std::move(scriptCharacters);
      entry["locations"] = namedEntries(groupOf(locations.value(), scriptId));
      entry["props"] = namedEntries(groupOf(props.value(), scriptId));
      scriptEntries.push_back(std::move(entry));
    }
    // A project without the flag counts as private, so it is not listed as public by default.
    const bool isPrivate = project.value("isPrivate", true);
    Json entry{{"id", projectId},
               {"name", project.value("name", std::string())},
               {"isPrivate", isPrivate},
               {"scripts", std::move(scriptEntries)}};
    (isPrivate ? privateProjects : publicProjects).push_back(std::move(entry));
  }
  applyDisplayOrder(privateProjects, member(order, "privateProjects"));
  applyDisplayOrder(publicProjects, member(order, "publicProjects"));
  // Both lists are created up front, so they are present even when empty.
  Json tree{{"privateProjects", Json::array()}, {"publicProjects", Json::array()}};
  for (auto& project : privateProjects) tree["privateProjects"].push_back(std::move(project));
  for (auto& project : publicProjects) tree["publicProjects"].push_back(std::move(project));
  return tree;
}

}  // namespace varlune::app
