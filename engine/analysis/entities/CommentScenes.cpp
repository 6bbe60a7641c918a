/*
 * Maps comment ids to scene ids by walking the blocks in order and pairing the nth non-blank
 * heading with the nth entry of the scene list.
 */
#include "engine/analysis/entities/CommentScenes.hpp"

#include "engine/analysis/entities/FlattenedItems.hpp"
#include "engine/common/Text.hpp"
#include "engine/common/Log.hpp"
#include "engine/document/StoredDocument.hpp"

namespace varlune::analysis {

std::map<std::string, std::string> commentScenes(const document::Document& document,
                                                 const std::vector<SceneEntity>& scenes) {
  std::map<std::string, std::string> assigned;
  long index = -1;
  for (const auto& block : document.blocks) {
    // The scene list must follow this same count: a blank heading opens no scene, so its comments
    // stay with the scene before.
    if (document::hasScriptType(block, document::element::HEADING) && !text::isBlank(runText(block))) ++index;
    // Still -1 before the first heading, so comments there get no entry.
    if (index < 0 || static_cast<std::size_t>(index) >= scenes.size()) continue;
    for (const auto& run : block.runs) {
      // A comment running across two scenes ends up with the later one, since assignment
      // overwrites.
      if (document::isCommentRun(run) && !run.commentId.empty()) assigned[run.commentId] = scenes[index].id;
    }
  }
  return assigned;
}

std::map<std::string, std::string> commentScenes(std::string_view storedDocument,
                                                 const std::vector<SceneEntity>& scenes) {
  if (storedDocument.empty() || scenes.empty()) return {};
  auto document = document::readDocument(storedDocument);
  if (!document) {
    log::error("[Entity Calculator]", "Error computing scene-notes map:", document.error());
    return {};
  }
  return commentScenes(*document, scenes);
}

}  // namespace varlune::analysis
