/*
 * Cuts a script's tagged text down to what one model request may carry. A generation request keeps
 * the end of the script, through limitFromEnd; a regeneration request takes the neighbours of one
 * scene and shortens each side with limitFromStart. Both work on the scenes from
 * splitTaggedScenes, so a cut falls between scenes, except where the first scene of a side is
 * itself too long. Lengths are in UTF-16 units.
 */
#include "engine/ai/SceneContext.hpp"

#include "engine/ai/TaggedText.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/common/Log.hpp"
#include "engine/common/Text.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>

namespace varlune::ai {
namespace {

constexpr std::size_t kMaxContextLength = config::AI_MAX_CONTEXT_LENGTH;
constexpr std::size_t kSideLength = kMaxContextLength / 2;
// The markers come on top of the limits, so a shortened text can exceed its limit by the marker
// and a line feed. None begins with [HEADING], so splitTaggedScenes does not take one for a scene.
constexpr std::string_view kEarlierTruncated = "[... earlier content truncated]";
constexpr std::string_view kMoreTruncated = "[... more scenes truncated]";
constexpr std::string_view kTruncated = "[... truncated]";

std::string joinLines(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += '\n';
    out += parts[k];
  }
  return out;
}

}  // namespace

ScriptNames scriptNames(const document::Document& document) {
  return scriptNames(analysis::calculateEntities(document, ""));
}

ScriptNames scriptNames(const analysis::EntityLists& lists) {
  ScriptNames names;
  for (const auto& character : lists.characters) names.characters.push_back(character.name);
  for (const auto& location : lists.locations) names.locations.push_back(location.name);
  return names;
}

std::string limitFromEnd(const std::string& tagged) {
  const std::size_t length = text::utf16Length(tagged);
  if (length <= kMaxContextLength) return tagged;
  std::vector<std::string> scenes = splitTaggedScenes(tagged);
  std::size_t first = scenes.size();
  std::size_t taken = 0;  // length of scenes[first..] joined by line feeds
  while (first > 0) {
    const std::size_t scene = text::utf16Length(scenes[first - 1]);
    // The first scene taken, the script's last, has no line feed to pay for; each earlier one adds
    // 1. With scenes of 1000 and a limit of 12000, eleven come to 11010 and a twelfth would make
    // 12011.
    const std::size_t joined = taken == 0 && first == scenes.size() ? scene : scene + 1 + taken;
    // Stopping at the first scene that does not fit keeps the result an unbroken tail of the
    // script.
    if (joined > kMaxContextLength) break;
    taken = joined;
    --first;
  }
  log::info("[SceneGenerationModal]", "Script truncated from " + std::to_string(length) + " chars for AI context");
  return std::string(kEarlierTruncated) + "\n" + joinLines(scenes, first, scenes.size());
}

std::string limitFromStart(const std::string& context) {
  if (text::utf16Length(context) <= kSideLength) return context;
  std::vector<std::string> scenes = splitTaggedScenes(context);
  std::size_t count = 0;
  std::size_t total = 0;  // each scene taken counts its line feed
  for (const std::string& scene : scenes) {
    const std::size_t length = text::utf16Length(scene);
    if (total + length + 1 > kSideLength) break;
    total += length + 1;
    ++count;
  }
  if (count == 0) {
    // Either the first scene alone is over the limit or the text has no heading, so the cut falls
    // inside it.
    const std::string& first = scenes.empty() ? context : scenes.front();
    return text::truncateUtf16(first, kSideLength) + "\n" + std::string(kTruncated);
  }
  return joinLines(scenes, 0, count) + "\n" + std::string(kMoreTruncated);
}

GenerationContext buildGenerationContext(const document::Document& document, ScriptNames names) {
  GenerationContext context;
  context.existingScript = limitFromEnd(documentToTagged(document));
  context.names = std::move(names);
  return context;
}

std::optional<RegenerationContext> buildRegenerationContext(const document::Document& document,
                                                            const std::string& sceneTitle, int sceneIndex,
                                                            ScriptNames names) {
  std::vector<std::string> scenes = splitTaggedScenes(documentToTagged(document));
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (sceneIndex < 0 || static_cast<std::size_t>(sceneIndex) >= scenes.size()) {
    log::warn("[AI Context]", "Invalid scene index " + std::to_string(sceneIndex) + " for scene: " + sceneTitle +
                                  " (total scenes: " + std::to_string(scenes.size()) + ")");
    return std::nullopt;
  }
  const auto index = static_cast<std::size_t>(sceneIndex);
  RegenerationContext context;
  const std::string& scene = scenes[index];
  const std::string firstLine = scene.substr(0, scene.find('\n'));
  // A scene from splitTaggedScenes starts with this tag, so skipping its length stays inside the
  // line.
  context.targetHeading = text::trim(std::string_view(firstLine).substr(std::string_view("[HEADING]").size()));
  if (context.targetHeading.empty()) context.targetHeading = sceneTitle;
  const std::size_t before = static_cast<std::size_t>(config::AI_SCENES_BEFORE);
  const std::size_t after = static_cast<std::size_t>(config::AI_SCENES_AFTER);
  // index is unsigned, so index - before would wrap round near the start of the script. For the
  // first scene both bounds are 0 and the side is empty.
  context.previousContext = limitFromStart(joinLines(scenes, index >= before ? index - before : 0, index));
  context.nextContext = limitFromStart(joinLines(scenes, index + 1, std::min(scenes.size(), index + 1 + after)));
  context.names = std::move(names);
  return context;
}

}  // namespace varlune::ai
