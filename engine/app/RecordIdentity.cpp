/*
 * Matches computed headings to stored records purely in memory; nothing is written to the store.
 * Scenes and outlines are each reduced to a list of keys and a list of ids, matched by the same
 * routine, and given their new ids by position. That works because the answer keeps the computed
 * order and length.
 */
#include "engine/app/RecordIdentity.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace varlune::app {
namespace {

using store::Collection;

struct StoredKey {
  std::string id;
  std::string key;
  int order = 0;
};

// The stored records of one collection in their stored document order, each with its identity key.
template <typename KeyOf>
std::vector<StoredKey> storedInOrder(const StoredDerived& stored, Collection collection, KeyOf keyOf) {
  std::vector<StoredKey> records;
  const auto kind = stored.find(collection);
  if (kind == stored.end()) return records;
  for (const auto& [id, record] : kind->second) {
    records.push_back({id, keyOf(record), record.value("documentOrder", 0)});
  }
  // The records arrive in id order from the map, and the stable sort keeps that order among equal
  // document orders, so the result is repeatable.
  std::stable_sort(records.begin(), records.end(),
                   [](const StoredKey& a, const StoredKey& b) { return a.order < b.order; });
  return records;
}

// The stored id each computed key continues (rules 1 to 3 of the header), in computed order.
std::vector<std::string> carriedIds(const std::vector<std::string>& computedKeys,
                                    const std::vector<std::string>& computedIds, const std::vector<StoredKey>& stored) {
  const std::size_t count = computedKeys.size();
  // A stored index is marked taken as soon as it is matched, so two headings never continue the
  // same record.
  std::vector<std::optional<std::size_t>> match(count);  // computed index -> stored index
  std::vector<bool> taken(stored.size(), false);

  // Queues of stored positions per key. Stored A, B, A against computed A, A, B gives positions 0,
  // 2, 1.
  std::map<std::string, std::deque<std::size_t>> byKey;
  for (std::size_t s = 0; s < stored.size(); ++s) byKey[stored[s].key].push_back(s);
  for (std::size_t c = 0; c < count; ++c) {
    auto found = byKey.find(computedKeys[c]);
    if (found == byKey.end() || found->second.empty()) continue;
    match[c] = found->second.front();
    taken[*match[c]] = true;
    found->second.pop_front();
  }
  // Runs only after all exact matches are made, so a retitled heading cannot take a record that a
  // later heading matches by key. Stored A, B, C with computed A, X, C gives X position 1; with
  // computed A, X, B, C that position is taken and X is new.
  for (std::size_t c = 0; c < count; ++c) {
    if (match[c]) continue;
    // The stored size means no candidate, which is the case after a new heading. A match made in
    // this loop counts for the next heading, so stored A, B, C with computed A, X, Y carries both
    // B and C on.
    const std::size_t candidate = c == 0 ? 0 : (match[c - 1] ? *match[c - 1] + 1 : stored.size());
    if (candidate < stored.size() && !taken[candidate]) {
      match[c] = candidate;
      taken[candidate] = true;
    }
  }

  // Carried ids are gathered first because a new heading can compute an id that a carried record
  // still holds: "s1" then becomes "s1-2".
  std::set<std::string> used;
  for (std::size_t c = 0; c < count; ++c) {
    if (match[c]) used.insert(stored[*match[c]].id);
  }
  std::vector<std::string> ids(count);
  for (std::size_t c = 0; c < count; ++c) {
    if (match[c]) {
      ids[c] = stored[*match[c]].id;
      continue;
    }
    std::string id = computedIds[c];
    for (int suffix = 2; used.count(id) != 0; ++suffix) id = computedIds[c] + "-" + std::to_string(suffix);
    used.insert(id);
    ids[c] = std::move(id);
  }
  return ids;
}

// The line break keeps the parts apart; without it, level 1 titled "2" and level 12 with no title
// would share a key.
std::string outlineKey(int level, const std::string& title) { return std::to_string(level) + "\n" + title; }

}  // namespace

void carryRecordIdentities(analysis::EntityLists& lists, const StoredDerived& stored,
                           std::map<std::string, std::string>& sceneOfComment) {
  {
    std::vector<std::string> keys;
    std::vector<std::string> ids;
    for (const auto& scene : lists.scenes) {
      keys.push_back(scene.title);
      ids.push_back(scene.id);
    }
    const auto storedScenes =
        storedInOrder(stored, Collection::Scenes, [](const Json& record) { return record.value("title", std::string()); });
    const auto carried = carriedIds(keys, ids, storedScenes);
    // Remembers old id to new while the scenes are overwritten, so comments can follow; a comment
    // whose scene is not listed keeps its id.
    std::map<std::string, std::string> renamed;
    for (std::size_t i = 0; i < lists.scenes.size(); ++i) {
      renamed[lists.scenes[i].id] = carried[i];
      lists.scenes[i].id = carried[i];
    }
    for (auto& [commentId, sceneId] : sceneOfComment) {
      const auto found = renamed.find(sceneId);
      if (found != renamed.end()) sceneId = found->second;
    }
  }
  std::vector<std::string> keys;
  std::vector<std::string> ids;
  for (const auto& outline : lists.outlines) {
    keys.push_back(outlineKey(outline.level, outline.title));
    ids.push_back(outline.id);
  }
  const auto storedOutlines = storedInOrder(stored, Collection::Outlines, [](const Json& record) {
    return outlineKey(record.value("level", 1), record.value("title", std::string()));
  });
  const auto carried = carriedIds(keys, ids, storedOutlines);
  for (std::size_t i = 0; i < lists.outlines.size(); ++i) lists.outlines[i].id = carried[i];
}

}  // namespace varlune::app
