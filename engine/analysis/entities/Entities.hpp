// The entities derived from a script's document: its scenes, outline entries, characters, locations and props. They
// carry the fields the calculator sets; colours and descriptions the writer gives are kept by the save pipeline,
// which owns the stored records.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace varlune::analysis {

using Json = nlohmann::ordered_json;

// A character, location or prop: identifier, name and the colour of its name.
struct NamedEntity {
  std::string id;
  std::string name;
  std::string color;

  bool operator==(const NamedEntity&) const = default;
};

struct SceneEntity {
  std::string id;
  int number = 0;                      // 1-based, counting headings with text only
  std::string title;                   // the heading's trimmed text
  std::optional<std::string> excerpt;  // the scene's first action text, at most 100 UTF-16 code units
  std::vector<NamedEntity> characters; // who speaks in the scene, in order of first appearance
  int documentOrder = 0;               // shared sequence with the outline entries

  bool operator==(const SceneEntity&) const = default;
};

struct OutlineEntity {
  std::string id;
  int level = 1;  // 1 Act, 2 Sequence, 3 Beat
  std::string title;
  int documentOrder = 0;

  bool operator==(const OutlineEntity&) const = default;
};

// The five lists of one calculation, each in document order of first appearance.
struct EntityLists {
  std::vector<NamedEntity> characters;
  std::vector<NamedEntity> locations;
  std::vector<NamedEntity> props;  // always empty: props are not derived from the text
  std::vector<SceneEntity> scenes;
  std::vector<OutlineEntity> outlines;

  bool operator==(const EntityLists&) const = default;
};

// The JSON forms the bridge and the command line hand out (record field names; an absent excerpt is left out).
Json toJson(const NamedEntity& entity);
Json toJson(const SceneEntity& scene);
Json toJson(const OutlineEntity& outline);
Json toJson(const EntityLists& lists);

// Reads lists handed in through the bridge; fields that are missing or of the wrong type are left at their defaults.
std::vector<NamedEntity> namedEntitiesFromJson(const Json& array);
std::vector<SceneEntity> scenesFromJson(const Json& array);

}  // namespace varlune::analysis
