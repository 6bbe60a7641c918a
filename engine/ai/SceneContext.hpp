// How much of a script goes with a request, so that a request stays small whatever the length of the script: for
// new scenes, the script's last whole scenes within AI_MAX_CONTEXT_LENGTH characters; for a new version of one scene,
// up to AI_SCENES_BEFORE scenes before it and AI_SCENES_AFTER after it, each side within half that. Characters are
// counted as the interface counts them (UTF-16 code units), so a Russian script is cut where an English one of the
// same length is. The script's character and location names go with both.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/document/Node.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varlune::ai {

struct ScriptNames {
  std::vector<std::string> characters;
  std::vector<std::string> locations;
};

struct GenerationContext {
  std::string existingScript;  // tagged text, cut at scene boundaries from the end
  ScriptNames names;
};

struct RegenerationContext {
  std::string targetHeading;    // the scene's heading text, or its title when the heading has none
  std::string previousContext;  // empty: the scene is the first
  std::string nextContext;      // empty: the scene is the last
  ScriptNames names;
};

// The character and location names of a document, in the order of the script's lists.
ScriptNames scriptNames(const document::Document& document);
ScriptNames scriptNames(const analysis::EntityLists& lists);

// names: the script's characters and locations (scriptNames).
GenerationContext buildGenerationContext(const document::Document& document, ScriptNames names);
// sceneIndex counts scene headings from 0. Nothing when the index is outside the scenes of the tagged text (logged).
std::optional<RegenerationContext> buildRegenerationContext(const document::Document& document,
                                                            const std::string& sceneTitle, int sceneIndex,
                                                            ScriptNames names);

// The existing script of a generation request from its tagged text (the cut of buildGenerationContext).
std::string limitFromEnd(const std::string& tagged);
// One side of a regeneration context shortened to whole scenes from its start (the cut of buildRegenerationContext).
std::string limitFromStart(const std::string& context);

}  // namespace varlune::ai
