// Which scene each comment's marked text stands in, so that a note follows its text when scenes are added, removed
// or reordered. Scenes are counted exactly as the entity calculator counts them (headings with text only).
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/document/Node.hpp"

#include <map>
#include <string>
#include <string_view>

namespace varlune::analysis {

// commentId -> id of the scene (from the computed list) that holds its comment runs. A mark whose runs lie in
// several scenes belongs to the last of them; marks before the first scene heading belong to none and are absent.
std::map<std::string, std::string> commentScenes(const document::Document& document,
                                                 const std::vector<SceneEntity>& scenes);
// The same for a stored document text; an unreadable text assigns nothing (logged).
std::map<std::string, std::string> commentScenes(std::string_view storedDocument,
                                                 const std::vector<SceneEntity>& scenes);

}  // namespace varlune::analysis
