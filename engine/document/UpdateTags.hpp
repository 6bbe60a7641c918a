// The tags that label editor changes; listeners test them to decide whether a change is saved or handled.
#pragma once

#include <string_view>

namespace varlune::document::tag {

// Loading a script's content: not saved.
inline constexpr std::string_view SKIP_INITIAL_LOAD = "skip-initial-load";
// A change merged into the previous undo step: not saved.
inline constexpr std::string_view HISTORY_MERGE = "history-merge";
// Moving a scene: saved at once without recomputing entities; scene tracking, dimming, caret and separators ignore it.
inline constexpr std::string_view SCENE_REORDER = "scene-reorder";
// Outline marker and outline key handling: the marker listener ignores it.
inline constexpr std::string_view OUTLINE_TRANSFORM = "outline-transform";
// Tab and Shift+Tab changing an element type.
inline constexpr std::string_view SCRIPT_NODE_TYPE_CHANGE = "script-node-type-change";
// Notes.
inline constexpr std::string_view COMMENT_INSERT = "comment-insert";
inline constexpr std::string_view COMMENT_DELETE = "comment-delete";
inline constexpr std::string_view COMMENT_COLOR_CHANGE = "comment-color-change";

}  // namespace varlune::document::tag
