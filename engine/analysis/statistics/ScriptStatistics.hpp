// The figures of the statistics dialog: word counts and the word-based page and runtime estimates, the balance of
// dialogue and action, a breakdown by element type, the longest and shortest scenes, and per-character and
// per-location figures. Computed from the saved document and the entity lists in one call; nothing is stored.
//
// The page count is an estimate from the word count (250 words a page, a page a minute), independent of the
// pagination the editor and the PDF writer use.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/document/Node.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::analysis {

struct ElementTypeFigures {
  std::string type;
  int count = 0;
  int wordCount = 0;
  int percentage = 0;
};

struct SceneLength {
  std::string title;
  int wordCount = 0;
};

struct CharacterFigures {
  std::string id;
  std::string name;
  int dialogueCount = 0;
  int wordCount = 0;
  int percentage = 0;
  std::string color;
};

struct LocationFigures {
  std::string id;
  std::string name;
  int sceneCount = 0;
  int percentage = 0;
  std::string color;
};

struct ScriptStatistics {
  int totalWords = 0;
  int totalPages = 0;
  int estimatedRuntime = 0;  // minutes
  int totalScenes = 0;
  int averageSceneLength = 0;
  std::optional<SceneLength> longestScene;
  std::optional<SceneLength> shortestScene;
  int dialogueWords = 0;
  int actionWords = 0;
  int dialoguePercentage = 0;
  int actionPercentage = 0;
  std::vector<ElementTypeFigures> elementTypeStats;
  int totalCharacters = 0;
  std::vector<CharacterFigures> characterDialogueStats;
  std::vector<CharacterFigures> topCharactersByDialogue;
  int totalLocations = 0;
  std::vector<LocationFigures> locationStats;
  std::vector<LocationFigures> topLocations;
};

// The entity lists the figures use.
struct StatisticsEntities {
  std::vector<SceneEntity> scenes;
  std::vector<NamedEntity> characters;
  std::vector<NamedEntity> locations;
};

// Figures for a document (nothing: no document, all document figures 0) and its entity lists.
ScriptStatistics computeStatistics(const document::Document* document, const StatisticsEntities& entities);
// Figures for a stored document text. An empty text is no document; a text that cannot be read is logged and
// counts as no document.
ScriptStatistics computeStatistics(std::string_view storedDocument, const StatisticsEntities& entities);

// "45 min", "1h 35m", "2h".
std::string runtimeText(int minutes);

// Rounds to the nearest integer, halves up (2.5 -> 3, -2.5 -> -2), as the interface rounds.
int roundHalfUp(double value);

Json toJson(const ScriptStatistics& statistics);

}  // namespace varlune::analysis
