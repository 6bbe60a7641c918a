// Update tags label editor changes so that independent listeners can tell them apart: storage skips loads and
// merged steps, the marker listener skips the outline rewrites it caused itself.
import { HISTORY_MERGE_TAG } from 'lexical';

/** Loading a script's content into the editor; not saved. */
export const SKIP_INITIAL_LOAD_TAG = 'skip-initial-load';
/** A change merged into the previous undo step; not saved. */
export const MERGE_INTO_PREVIOUS_STEP_TAG: typeof HISTORY_MERGE_TAG = HISTORY_MERGE_TAG;
/** Moving a scene; saved at once without recomputing entities. */
export const SCENE_REORDER_TAG = 'scene-reorder';
/** Outline marker and outline key handling; the marker listener ignores these changes. */
export const OUTLINE_TRANSFORM_TAG = 'outline-transform';
/** Tab and Shift+Tab changing a paragraph's element type. */
export const SCRIPT_NODE_TYPE_CHANGE_TAG = 'script-node-type-change';
export const COMMENT_INSERT_TAG = 'comment-insert';
export const COMMENT_DELETE_TAG = 'comment-delete';
export const COMMENT_COLOR_CHANGE_TAG = 'comment-color-change';
