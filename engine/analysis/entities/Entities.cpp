/*
 * Converts the entity records to ordered JSON and reads named entities and scenes back. The
 * writers build on one another: the lists call the scene form, which calls the named-entity form
 * for its speakers. The readers never reject a whole list for one bad part: an element that is not
 * an object is dropped, and a field that is missing or of another type becomes an empty string, 0
 * or an absent excerpt.
 */
#include "engine/analysis/entities/Entities.hpp"

namespace varlune::analysis {
namespace {

std::string stringField(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Accepts every JSON number, so a fraction is cut toward zero: 2.7 reads as 2, while the string
// "2" reads as 0.
int intField(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<int>() : 0;
}

}  // namespace

Json toJson(const NamedEntity& entity) {
  return Json{{"id", entity.id}, {"name", entity.name}, {"color", entity.color}};
}

Json toJson(const SceneEntity& scene) {
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // fields in the output.
  Json json{{"id", scene.id}, {"number", scene.number}, {"title", scene.title}};
  if (scene.excerpt) json["excerpt"] = *scene.excerpt;
  Json characters = Json::array();
  for (const auto& character : scene.characters) characters.push_back(toJson(character));
  json["characters"] = std::move(characters);
  json["documentOrder"] = scene.documentOrder;
  return json;
}

Json toJson(const OutlineEntity& outline) {
  return Json{{"id", outline.id}, {"level", outline.level}, {"title", outline.title},
              {"documentOrder", outline.documentOrder}};
}

Json toJson(const EntityLists& lists) {
  // One generic lambda serves the five lists; overload resolution picks the toJson for the item
  // type, and an empty list comes out as [] rather than null.
  const auto array = [](const auto& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(toJson(item));
    return out;
  };
  return Json{{"characters", array(lists.characters)}, {"locations", array(lists.locations)},
              {"props", array(lists.props)},           {"scenes", array(lists.scenes)},
              {"outlines", array(lists.outlines)}};
}

std::vector<NamedEntity> namedEntitiesFromJson(const Json& array) {
  std::vector<NamedEntity> out;
  if (!array.is_array()) return out;
  for (const auto& item : array) {
    if (!item.is_object()) continue;
    out.push_back({stringField(item, "id"), stringField(item, "name"), stringField(item, "color")});
  }
  return out;
}

std::vector<SceneEntity> scenesFromJson(const Json& array) {
  std::vector<SceneEntity> out;
  if (!array.is_array()) return out;
  for (const auto& item : array) {
    if (!item.is_object()) continue;
    SceneEntity scene;
    scene.id = stringField(item, "id");
    scene.number = intField(item, "number");
    scene.title = stringField(item, "title");
    // An excerpt that is present but empty stays a set value; null or another type leaves it
    // unset, which toJson then omits again.
    if (auto excerpt = item.find("excerpt"); excerpt != item.end() && excerpt->is_string()) {
      scene.excerpt = excerpt->get<std::string>();
    }
    if (auto characters = item.find("characters"); characters != item.end()) {
      scene.characters = namedEntitiesFromJson(*characters);
    }
    scene.documentOrder = intField(item, "documentOrder");
    out.push_back(std::move(scene));
  }
  return out;
}

}  // namespace varlune::analysis
