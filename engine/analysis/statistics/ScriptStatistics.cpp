/*
 * Counts the words of a script and derives page, runtime, scene, character and location figures.
 * One pass over the blocks fills a Walk with tallies by element type, scene title and speaker;
 * computeStatistics then joins them with the given entity lists, sorts and rounds, and toJson
 * writes the outcome. The numbers of scenes, characters and locations come from the entities,
 * while word figures come from the document, so without a document the former remain and the
 * latter are zero.
 */
#include "engine/analysis/statistics/ScriptStatistics.hpp"

#include "engine/analysis/entities/CharacterName.hpp"
#include "engine/common/Text.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/StoredDocument.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace varlune::analysis {
namespace {

// Tallies kept by name in order of first appearance, so that stable sorts keep that order among equals.
template <typename Tally>
class OrderedTallies {
 public:
  // Creates a zero tally on first use. The reference holds only until the next new key in the same
  // object, because the vector may then move its entries.
  Tally& at(const std::string& key) {
    auto [found, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) entries_.emplace_back(key, Tally{});
    return entries_[found->second].second;
  }
  // Unlike at(), a miss adds nothing and gives null, so a lookup cannot change the entries.
  Tally* find(const std::string& key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  const std::vector<std::pair<std::string, Tally>>& entries() const { return entries_; }

 private:
  // Holds positions in entries_ rather than pointers, which would dangle when the vector grows.
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, Tally>> entries_;
};

struct BlockTally {
  int count = 0;
  int words = 0;
};

// Words of headings and character names are tallied under types but enter neither dialogueWords
// nor actionWords.
struct Walk {
  int dialogueWords = 0;
  int actionWords = 0;
  OrderedTallies<BlockTally> types;
  OrderedTallies<int> sceneWords;
  OrderedTallies<BlockTally> speakers;
};

// A block's text for counting: the characters of all its runs (tabs included), empty for a page break.
std::string blockCountingText(const document::Block& block) {
  std::string text;
  for (const auto& run : block.runs) text += run.text;
  return text;
}

// A block that is not a script paragraph with a type counts as action, both in the type tallies
// and in the action words.
std::string blockType(const document::Block& block) {
  if (document::isScriptParagraph(block) && !block.scriptType.empty()) return block.scriptType;
  return std::string(document::element::ACTION);
}

// Blocks are read in order, since a heading or character block decides where later words go.
// Example: after a heading and a character name, an action of 5 words, a parenthetical of 1 and a
// dialogue of 8 give actionWords 5, dialogueWords 9, a scene of 14 words, and one speech of 8
// words for the speaker.
Walk walkDocument(const document::Document& document) {
  Walk walk;
  std::string sceneTitle;  // empty: no current scene
  std::string speaker;     // empty: no current speaker; survives scene boundaries
  for (const auto& block : document.blocks) {
    const std::string text = blockCountingText(block);
    const std::string type = blockType(block);
    const int words = static_cast<int>(text::countWords(text));
    BlockTally& typeTally = walk.types.at(type);
    typeTally.count += 1;
    typeTally.words += words;
    // Captures by reference, so it sees the current scene. Words before the first heading with
    // text belong to no scene.
    const auto addToScene = [&] {
      if (!sceneTitle.empty()) walk.sceneWords.at(sceneTitle) += words;
    };
    if (type == document::element::HEADING) {
      // A heading of white space only opens no scene, as everywhere else in the program.
      sceneTitle = text::isBlank(text) ? std::string() : text;
      // Called for its side effect: the scene gets an entry even if no words follow, and so counts
      // in the average and can be the shortest. A repeated title continues its earlier entry.
      if (!sceneTitle.empty()) walk.sceneWords.at(sceneTitle);
    } else if (type == document::element::CHARACTER) {
      // Stays in force until the next character block, so dialogue resumed after an action still
      // goes to the same speaker.
      speaker = normaliseCharacterName(text);
    } else if (type == document::element::DIALOGUE) {
      walk.dialogueWords += words;
      addToScene();
      if (!speaker.empty()) {
        BlockTally& tally = walk.speakers.at(speaker);
        tally.count += 1;
        tally.words += words;
      }
    } else if (type == document::element::PARENTHETICAL) {
      // Counts as dialogue but is not credited to the speaker, so the characters' shares can add
      // up to less than 100.
      walk.dialogueWords += words;
      addToScene();
    } else {
      walk.actionWords += words;
      addToScene();
    }
  }
  return walk;
}

// The factor 100.0 makes the division floating-point: 1 of 8 is 12.5 and gives 13. An empty whole
// gives 0.
int percentOf(int part, int whole) { return whole == 0 ? 0 : roundHalfUp(100.0 * part / whole); }

// Case-insensitive containment, as the location figures count scenes.
bool containsIgnoringCase(const std::u32string& haystackFolded, const std::u32string& needleFolded) {
  return haystackFolded.find(needleFolded) != std::u32string::npos;
}

}  // namespace

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// 59 gives "59 min", 60 gives "1h" and 95 gives "1h 35m".
std::string runtimeText(int minutes) {
  if (minutes < 60) return std::to_string(minutes) + " min";
  std::string text = std::to_string(minutes / 60) + "h";
  if (minutes % 60 > 0) text += " " + std::to_string(minutes % 60) + "m";
  return text;
}

ScriptStatistics computeStatistics(const document::Document* document, const StatisticsEntities& entities) {
  Walk walk;
  if (document != nullptr) walk = walkDocument(*document);

  ScriptStatistics figures;
  figures.dialogueWords = walk.dialogueWords;
  figures.actionWords = walk.actionWords;
  figures.totalWords = walk.dialogueWords + walk.actionWords;
  const int wordsPerPage = static_cast<int>(config::WORDS_PER_PAGE);
  // Integer division rounded up: no words give 0 pages, one word gives 1, and one word more than a
  // full page gives 2.
  figures.totalPages = (figures.totalWords + wordsPerPage - 1) / wordsPerPage;
  // One page is taken as one minute.
  figures.estimatedRuntime = figures.totalPages;
  figures.dialoguePercentage = percentOf(walk.dialogueWords, figures.totalWords);
  figures.actionPercentage = percentOf(walk.actionWords, figures.totalWords);

  // Scenes: by title, identical titles sharing one entry.
  figures.totalScenes = static_cast<int>(entities.scenes.size());
  const auto& sceneEntries = walk.sceneWords.entries();
  // Guards the division and front() and back() below; without scene entries the longest and
  // shortest scene stay unset.
  if (!sceneEntries.empty()) {
    long long sum = 0;
    for (const auto& [title, words] : sceneEntries) sum += words;
    figures.averageSceneLength = roundHalfUp(static_cast<double>(sum) / static_cast<double>(sceneEntries.size()));
    std::vector<SceneLength> lengths;
    lengths.reserve(sceneEntries.size());
    for (const auto& [title, words] : sceneEntries) lengths.push_back({title, words});
    // Among equal lengths the earliest scene stays first, so ties give the first as longest and
    // the last as shortest. A single scene is both.
    std::stable_sort(lengths.begin(), lengths.end(),
                     [](const SceneLength& a, const SceneLength& b) { return a.wordCount > b.wordCount; });
    figures.longestScene = lengths.front();
    figures.shortestScene = lengths.back();
  }

  for (const auto& [type, tally] : walk.types.entries()) {
    // The share is of totalWords, which leaves out headings and names: with 10 counted words, a
    // 3-word heading shows 30 beside the 100 of dialogue and action.
    figures.elementTypeStats.push_back({type, tally.count, tally.words, percentOf(tally.words, figures.totalWords)});
  }
  std::stable_sort(figures.elementTypeStats.begin(), figures.elementTypeStats.end(),
                   [](const auto& a, const auto& b) { return a.wordCount > b.wordCount; });

  const auto topCount = static_cast<std::size_t>(config::STATISTICS_TOP_COUNT);
  figures.totalCharacters = static_cast<int>(entities.characters.size());
  for (const auto& character : entities.characters) {
    CharacterFigures entry{character.id, character.name, 0, 0, 0, character.color};
    // Speakers are keyed by normaliseCharacterName, so a character matches only if its upper-cased
    // name equals that key; otherwise its figures stay zero.
    if (const BlockTally* spoken = walk.speakers.find(text::toUpper(character.name))) {
      entry.dialogueCount = spoken->count;
      entry.wordCount = spoken->words;
    }
    entry.percentage = percentOf(entry.wordCount, walk.dialogueWords);
    figures.characterDialogueStats.push_back(std::move(entry));
  }
  std::stable_sort(figures.characterDialogueStats.begin(), figures.characterDialogueStats.end(),
                   [](const auto& a, const auto& b) { return a.wordCount > b.wordCount; });
  // The length is capped at the list's size, as an iterator past the end would be invalid.
  figures.topCharactersByDialogue.assign(
      figures.characterDialogueStats.begin(),
      figures.characterDialogueStats.begin() +
          static_cast<long>(std::min(topCount, figures.characterDialogueStats.size())));

  figures.totalLocations = static_cast<int>(entities.locations.size());
  // Folded once here rather than again for each location.
  std::vector<std::u32string> foldedTitles;
  foldedTitles.reserve(entities.scenes.size());
  for (const auto& scene : entities.scenes) foldedTitles.push_back(text::foldCase(text::decode(scene.title)));
  for (const auto& location : entities.locations) {
    const std::u32string name = text::foldCase(text::decode(location.name));
    int count = 0;
    // Plain containment, so one scene can count for several locations: "house" is found in both
    // "int. house" and "int. treehouse".
    for (const auto& title : foldedTitles) count += containsIgnoringCase(title, name) ? 1 : 0;
    figures.locationStats.push_back(
        {location.id, location.name, count, percentOf(count, static_cast<int>(entities.scenes.size())), location.color});
  }
  std::stable_sort(figures.locationStats.begin(), figures.locationStats.end(),
                   [](const auto& a, const auto& b) { return a.sceneCount > b.sceneCount; });
  figures.topLocations.assign(figures.locationStats.begin(),
                              figures.locationStats.begin() +
                                  static_cast<long>(std::min(topCount, figures.locationStats.size())));
  return figures;
}

ScriptStatistics computeStatistics(std::string_view storedDocument, const StatisticsEntities& entities) {
  // Empty content is an ordinary case and is not logged, unlike content that fails to parse.
  if (storedDocument.empty()) return computeStatistics(nullptr, entities);
  auto document = document::readDocument(storedDocument);
  if (!document) {
    log::error("", "Error parsing editor content for statistics:", document.error());
    return computeStatistics(nullptr, entities);
  }
  return computeStatistics(&document.value(), entities);
}

Json toJson(const ScriptStatistics& s) {
  const auto scene = [](const std::optional<SceneLength>& length) {
    return length ? Json{{"title", length->title}, {"wordCount", length->wordCount}} : Json(nullptr);
  };
  const auto characters = [](const std::vector<CharacterFigures>& list) {
    // Starts as an array so that an empty list is written as [] and not null.
    Json out = Json::array();
    for (const auto& c : list) {
      out.push_back({{"id", c.id}, {"name", c.name}, {"dialogueCount", c.dialogueCount}, {"wordCount", c.wordCount},
                     {"percentage", c.percentage}, {"color", c.color}});
    }
    return out;
  };
  const auto locations = [](const std::vector<LocationFigures>& list) {
    Json out = Json::array();
    for (const auto& l : list) {
      out.push_back({{"id", l.id}, {"name", l.name}, {"sceneCount", l.sceneCount}, {"percentage", l.percentage},
                     {"color", l.color}});
    }
    return out;
  };
  Json types = Json::array();
  for (const auto& t : s.elementTypeStats) {
    types.push_back({{"type", t.type}, {"count", t.count}, {"wordCount", t.wordCount}, {"percentage", t.percentage}});
  }
  Json json;
  json["totalWords"] = s.totalWords;
  json["totalPages"] = s.totalPages;
  json["estimatedRuntime"] = s.estimatedRuntime;
  json["runtimeText"] = runtimeText(s.estimatedRuntime);
  json["totalScenes"] = s.totalScenes;
  json["averageSceneLength"] = s.averageSceneLength;
  json["longestScene"] = scene(s.longestScene);
  json["shortestScene"] = scene(s.shortestScene);
  json["dialogueWords"] = s.dialogueWords;
  json["actionWords"] = s.actionWords;
  json["dialoguePercentage"] = s.dialoguePercentage;
  json["actionPercentage"] = s.actionPercentage;
  json["elementTypeStats"] = std::move(types);
  json["totalCharacters"] = s.totalCharacters;
  json["characterDialogueStats"] = characters(s.characterDialogueStats);
  json["topCharactersByDialogue"] = characters(s.topCharactersByDialogue);
  json["totalLocations"] = s.totalLocations;
  json["locationStats"] = locations(s.locationStats);
  json["topLocations"] = locations(s.topLocations);
  return json;
}

}  // namespace varlune::analysis
