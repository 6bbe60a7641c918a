/*
 * Turns a script into its lists of scenes, outline entries, characters and locations in one pass.
 * A stored text is parsed into a document, the document is flattened into items, and each overload
 * of calculateEntities hands its result to the next until walk reads the items. walk collects
 * plain names and unfinished scenes; identifiers and colours for the names are added afterwards.
 * Scenes and outline entries draw on one order counter, so the two lists can be merged back into
 * document order. Nothing is kept between calls.
 */
#include "engine/analysis/entities/EntityCalculation.hpp"

#include "engine/analysis/entities/CharacterName.hpp"
#include "engine/analysis/entities/LocationName.hpp"
#include "engine/analysis/entities/NameColor.hpp"
#include "engine/common/Text.hpp"
#include "engine/common/Log.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/common/Identifier.hpp"

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace varlune::analysis {
namespace {

constexpr std::string_view kPrefix = "[Entity Calculator]";
constexpr std::size_t kExcerptLength = 100;

// Names in order of first appearance, each once.
class OrderedNames {
 public:
  // A repeated name keeps its first place: MARY, JOHN, MARY gives MARY, JOHN. The comparison is
  // exact, so names must be normalised before they get here.
  void add(const std::string& name) {
    if (seen_.insert(name).second) order_.push_back(name);
  }
  const std::vector<std::string>& names() const { return order_; }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> order_;
};

// A scene during the walk. Its speakers are held as bare names, and scene.characters stays empty
// until calculateEntities fills it.
struct PendingScene {
  SceneEntity scene;
  OrderedNames characters;
};

// The outline title: the trimmed text without the first marker it starts with, longest marker first.
std::string outlineTitle(const std::string& trimmed) {
  // The space belongs to the marker, so "#Act" is kept whole, and a bare "##" stays as the title
  // because trimming has removed its space.
  for (std::string_view marker : {"### ", "## ", "# "}) {
    if (trimmed.starts_with(marker)) return trimmed.substr(marker.size());
  }
  return trimmed;
}

// The first action text after the heading at index, looking no further than the next heading.
std::optional<std::string> excerptAfter(const std::vector<FlattenedItem>& items, std::size_t heading) {
  for (std::size_t i = heading + 1; i < items.size(); ++i) {
    if (items[i].type == document::element::HEADING) break;
    if (items[i].type != document::element::ACTION) continue;
    std::string trimmed = text::trim(items[i].text);
    // A blank action is passed over and the search goes on to the next one.
    if (!trimmed.empty()) return text::truncateUtf16(trimmed, kExcerptLength);
  }
  return std::nullopt;
}

// Identifier and colour follow from the name, the prefix and the script alone, so MARY in a
// scene's list equals MARY in the script's list.
NamedEntity named(std::string_view prefix, const std::string& name, std::string_view scriptId) {
  return NamedEntity{entityId(prefix, name, scriptId), name, nameColor(name)};
}

void walk(const std::vector<FlattenedItem>& items, std::string_view scriptId, std::vector<PendingScene>& scenes,
          std::vector<OutlineEntity>& outlines, OrderedNames& characters, OrderedNames& locations) {
  int sceneNumber = 1;
  int documentOrder = 0;
  // An index stays valid when scenes grows and reallocates, which a pointer would not. It is empty
  // before the first heading, so earlier cues count for the script but for no scene.
  std::optional<std::size_t> current;  // index into scenes
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FlattenedItem& item = items[i];
    std::string trimmed = text::trim(item.text);
    // Outline items are handled before the blank check below, so one with blank text still gets an
    // entry, with an empty title.
    if (item.type == OUTLINE_ITEM) {
      // Levels outside 1 to 3 (kept from a stored document) give no entry: no outline record can hold them.
      if (item.outlineLevel < 1 || item.outlineLevel > 3) continue;
      std::string title = outlineTitle(trimmed);
      // The order number keeps equal titles apart: a level 1 "Act One" at the start gives "1-Act
      // One-0". An entry added or removed earlier in the document therefore changes the
      // identifiers of the later ones.
      const std::string key = std::to_string(item.outlineLevel) + "-" + title + "-" + std::to_string(documentOrder);
      outlines.push_back({entityId("outline", key, scriptId), item.outlineLevel, std::move(title), documentOrder});
      ++documentOrder;
      continue;
    }
    if (trimmed.empty()) continue;
    if (item.type == document::element::HEADING) {
      if (auto location = locationOfHeading(trimmed)) locations.add(*location);
      PendingScene pending;
      // The second scene of a script might have the key "2-EXT. ROAD - NIGHT". The number
      // separates scenes with the same heading, but it also means that inserting a scene changes
      // the identifiers of those after it.
      pending.scene.id = entityId("scene", std::to_string(sceneNumber) + "-" + trimmed, scriptId);
      pending.scene.number = sceneNumber;
      pending.scene.excerpt = excerptAfter(items, i);
      // This move empties trimmed, so the location and the identifier have to be taken from it
      // first.
      pending.scene.title = std::move(trimmed);
      pending.scene.documentOrder = documentOrder;
      scenes.push_back(std::move(pending));
      current = scenes.size() - 1;
      ++sceneNumber;
      // With an outline entry followed by two headings, the orders are 0, 1 and 2 while the scene
      // numbers are 1 and 2.
      ++documentOrder;
    } else if (item.type == document::element::CHARACTER) {
      // A cue without a usable name is skipped; "(V.O.)" alone, for example, normalises to an
      // empty name.
      if (auto name = characterNameOf(trimmed)) {
        characters.add(*name);
        if (current) scenes[*current].characters.add(*name);
      }
    }
  }
}

}  // namespace

std::string entityId(std::string_view prefix, std::string_view key, std::string_view scriptId) {
  return varlune::generateId(prefix, key, scriptId, false);
}

EntityLists calculateEntities(const std::vector<FlattenedItem>& items, std::string_view scriptId) {
  std::vector<PendingScene> scenes;
  // Only a starting size: 800 items reserve room for 100 scenes, and more still fit.
  scenes.reserve(items.size() / 8);
  EntityLists lists;
  OrderedNames characters;
  OrderedNames locations;
  try {
    // walk appends a scene only once its fields are set, so a failure part way leaves no
    // half-filled scene behind.
    walk(items, scriptId, scenes, lists.outlines, characters, locations);
  } catch (const std::exception& failure) {
    // Whatever was collected before the failure is still delivered.
    log::error(kPrefix, "Error calculating entities:", failure.what());
  }
  for (auto& pending : scenes) {
    for (const auto& name : pending.characters.names()) pending.scene.characters.push_back(named("char", name, scriptId));
    lists.scenes.push_back(std::move(pending.scene));
  }
  for (const auto& name : characters.names()) lists.characters.push_back(named("char", name, scriptId));
  for (const auto& name : locations.names()) lists.locations.push_back(named("loc", name, scriptId));
  return lists;
}

EntityLists calculateEntities(const document::Document& document, std::string_view scriptId) {
  return calculateEntities(flattenDocument(document), scriptId);
}

EntityLists calculateEntities(std::string_view storedDocument, std::string_view scriptId) {
  // An empty text never reaches the parser, so it is logged as information and not as a read
  // error.
  if (storedDocument.empty()) {
    log::info(kPrefix, "Empty content, returning empty entities");
    return {};
  }
  log::info(kPrefix, "Starting calculation for script: " + std::string(scriptId));
  auto document = document::readDocument(storedDocument);
  if (!document) {
    log::error(kPrefix, "Error calculating entities:", document.error());
    return {};
  }
  // A failure inside the walk is caught in the item overload, so the counts logged below can
  // describe partial lists.
  EntityLists lists = calculateEntities(*document, scriptId);
  log::info(kPrefix, "Calculation complete. Found: " + std::to_string(lists.scenes.size()) + " scenes, " +
                         std::to_string(lists.outlines.size()) + " outlines, " +
                         std::to_string(lists.characters.size()) + " characters, " +
                         std::to_string(lists.locations.size()) + " locations, " +
                         std::to_string(lists.props.size()) + " props");
  return lists;
}

}  // namespace varlune::analysis
