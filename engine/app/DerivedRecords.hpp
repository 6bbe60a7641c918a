// Turns one entity calculation into the stored derived records of a script (scenes, outlines, characters,
// locations, props), keeping what the writer chose: a scene's or outline's colour and a character's, location's or
// prop's description survive by the record's id, which depends only on the script and the entity's key.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/store/Collections.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varlune::app {

using Json = nlohmann::ordered_json;

// The five derived collections, in the order they are written.
inline constexpr store::Collection kDerivedCollections[] = {store::Collection::Scenes, store::Collection::Outlines,
                                                            store::Collection::Characters,
                                                            store::Collection::Locations, store::Collection::Props};

// A script's stored derived records, by collection, then by id.
using StoredDerived = std::map<store::Collection, std::map<std::string, Json>>;

struct DerivedPlan {
  // Records to write: new ones, and stored ones whose computed fields changed (unchanged records are not
  // rewritten). Each is the whole record without the sync fields the store sets.
  std::vector<std::pair<store::Collection, Json>> writes;
  // Stored records whose entity is gone from the text.
  std::vector<std::pair<store::Collection, std::string>> removals;
  // The lists as the interface holds them: the calculation with the kept colours and descriptions.
  Json entities;
};

DerivedPlan planDerivedRecords(const analysis::EntityLists& lists, const std::string& scriptId,
                               const StoredDerived& stored);

// The record fields a scene of a reorder keeps (id, number, title, excerpt, color, documentOrder, characterIds),
// with scriptId set; nothing else the caller sends is taken.
Json sceneRecordFields(const Json& scene, const std::string& scriptId);

}  // namespace varlune::app
