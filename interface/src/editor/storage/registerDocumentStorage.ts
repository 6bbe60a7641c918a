// From committed change to storage. Every committed change is written as the stored document, except changes that
// moved only the selection, changes merged into the previous undo step, loads, and the first change of a freshly
// opened editor. A scene reorder and a note's change store themselves (the text with their records, in one step):
// here they only drop the pending text, which they hold too. Any other change becomes the pending save of its script, handed over when
// SAVE_DEBOUNCE_TIME passes without a further change, or at once when the writer switches scripts. The debounce alone would never save a writer
// who keeps typing without a pause, so a pending save is also handed over once SAVE_MAX_WAIT_TIME has passed since
// the first change it holds: a crash loses at most that much typing.
import { type EditorState, type LexicalEditor } from 'lexical';
import { CONFIG } from '../../config/configuration';
import { writeStoredDocument } from '../../document/stored/writeStoredDocument';
import {
  COMMENT_COLOR_CHANGE_TAG,
  COMMENT_DELETE_TAG,
  COMMENT_INSERT_TAG,
  MERGE_INTO_PREVIOUS_STEP_TAG,
  SCENE_REORDER_TAG,
  SKIP_INITIAL_LOAD_TAG,
} from '../../document/updateTags';

/** Changes that store themselves with the records they carry (a scene reorder, a note with its marks). */
const SELF_STORING_TAGS = [SCENE_REORDER_TAG, COMMENT_INSERT_TAG, COMMENT_COLOR_CHANGE_TAG, COMMENT_DELETE_TAG];

export interface DocumentSave {
  readonly scriptId: string;
  readonly storedDocument: string;
}

export interface DocumentStorage {
  /** The script whose content the editor holds now; a pending save of another script is handed over at once. */
  setScript(scriptId: string | null): void;
  /** Hands over a pending save at once (before closing, before switching). */
  flush(): void;
  dispose(): void;
}

export interface DocumentStorageOptions {
  readonly debounceMs?: number;
  readonly maxWaitMs?: number;
  /** Told whenever a change starts waiting for its save (for the "unsaved" state). */
  readonly onPending?: () => void;
}

export function registerDocumentStorage(
  editor: LexicalEditor,
  store: (save: DocumentSave) => void,
  { debounceMs = CONFIG.SAVE_DEBOUNCE_TIME, maxWaitMs = CONFIG.SAVE_MAX_WAIT_TIME, onPending }: DocumentStorageOptions = {},
): DocumentStorage {
  let scriptId: string | null = null;
  // The newest state waiting for its save. Editor states are immutable, so holding one is cheap; it is written out
  // as text only when the save is handed over, not on every key press (a long script takes milliseconds to write).
  let pending: { scriptId: string; editorState: EditorState } | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Runs from the first change of a pending save; never pushed back by later changes.
  let maxWaitTimer: ReturnType<typeof setTimeout> | null = null;

  const cancelTimers = (): void => {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    if (maxWaitTimer !== null) {
      clearTimeout(maxWaitTimer);
      maxWaitTimer = null;
    }
  };

  const flush = (): void => {
    cancelTimers();
    if (pending !== null) {
      const { scriptId: owner, editorState } = pending;
      pending = null;
      store({ scriptId: owner, storedDocument: writeStoredDocument(editorState) });
    }
  };

  const unregister = editor.registerUpdateListener(({ editorState, prevEditorState, tags, dirtyElements, dirtyLeaves }) => {
    if (scriptId === null) {
      return;
    }
    const onlySelection = dirtyElements.size === 0 && dirtyLeaves.size === 0;
    const freshEditor = prevEditorState.isEmpty();
    if (onlySelection || freshEditor || tags.has(MERGE_INTO_PREVIOUS_STEP_TAG) || tags.has(SKIP_INITIAL_LOAD_TAG)) {
      return;
    }
    if (SELF_STORING_TAGS.some((tag) => tags.has(tag))) {
      // The change holds the newest text and stores it itself: an older pending text must not overwrite it later.
      pending = null;
      cancelTimers();
      return;
    }
    pending = { scriptId, editorState };
    if (timer !== null) {
      clearTimeout(timer);
    }
    timer = setTimeout(flush, debounceMs);
    maxWaitTimer ??= setTimeout(flush, maxWaitMs);
    onPending?.();
  });

  return {
    setScript(next) {
      if (next !== scriptId) {
        flush();
        scriptId = next;
      }
    },
    flush,
    dispose() {
      flush();
      unregister();
    },
  };
}
