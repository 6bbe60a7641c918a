// From caret to storage. Every change of a text selection (a caret included) is written as the cursor record, once
// SAVE_DEBOUNCE_TIME passes without a further move. The record belongs to the script open in this editor: the
// editor is made afresh for each script, so disposing it discards a pending record instead of handing it to the next
// script. Loads are skipped: restoring the saved caret must not write it back.
//
// The record names each point by its path of child indices, and finding a block's index walks its siblings from
// the first one: thousands of steps near the end of a long script. So a key press only keeps the newest editor state
// (immutable, cheap to hold); the path is worked out once, when the record is handed over.
import { $getSelection, $isRangeSelection, type EditorState, type LexicalEditor } from 'lexical';
import { CONFIG } from '../../config/configuration';
import { $cursorPositionOf, writeCursorPosition } from '../../document/cursorPosition';
import { SKIP_INITIAL_LOAD_TAG } from '../../document/updateTags';

export interface CaretStorage {
  /** Hands a pending record over at once (before the page goes away). */
  flush(): void;
  /** Stops listening and drops a pending record. */
  dispose(): void;
}

function recordOf(editorState: EditorState): string | null {
  return editorState.read(() => {
    const position = $cursorPositionOf($getSelection());
    return position === null ? null : writeCursorPosition(position);
  });
}

export function registerCaretStorage(
  editor: LexicalEditor,
  store: (cursorPosition: string) => void,
  /** The record the script was opened with: restoring it is not a change worth a write. */
  opened: string | null = null,
  debounceMs: number = CONFIG.SAVE_DEBOUNCE_TIME,
): CaretStorage {
  // The newest state whose selection is a text selection, waiting to be written as a record.
  let pending: EditorState | null = null;
  let lastStored: string | null = opened;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const flush = (): void => {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    const record = pending === null ? null : recordOf(pending);
    pending = null;
    if (record !== null && record !== lastStored) {
      lastStored = record;
      store(record);
    }
  };

  const unregister = editor.registerUpdateListener(({ editorState, tags }) => {
    if (tags.has(SKIP_INITIAL_LOAD_TAG)) {
      return;
    }
    if (!editorState.read(() => $isRangeSelection($getSelection()))) {
      return;
    }
    pending = editorState;
    if (timer !== null) {
      clearTimeout(timer);
    }
    timer = setTimeout(flush, debounceMs);
  });

  return {
    flush,
    dispose() {
      if (timer !== null) {
        clearTimeout(timer);
      }
      pending = null;
      unregister();
    },
  };
}
