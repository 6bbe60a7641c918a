// After a script's content is loaded, its saved caret is put back (50 ms later, once the view has settled) and the
// editor takes the keyboard focus, whether or not the caret could be restored; without a caret it starts at the top.
import { type LexicalEditor } from 'lexical';
import { $restoreCursorPosition, readCursorPosition } from '../../document/cursorPosition';

/** The pause between loading the content and restoring the caret. */
export const CURSOR_RESTORE_DELAY_MS = 50;

function applyRecord(editor: LexicalEditor, recordText: string): void {
  let record;
  try {
    record = readCursorPosition(recordText);
  } catch (error) {
    console.error('[CursorPositionPlugin] Error parsing initial cursor position:', error);
    return;
  }
  if (record === null) {
    console.error('[CursorPositionPlugin] Error parsing initial cursor position:', recordText);
    return;
  }
  editor.update(
    () => {
      const result = $restoreCursorPosition(record);
      if (result === 'nodes-not-found') {
        console.warn('[CursorPositionPlugin] Could not restore cursor - nodes not found at saved paths');
      } else if (result === 'points-do-not-fit') {
        console.error('[CursorPositionPlugin] Failed to restore cursor position:', recordText);
      }
    },
    { discrete: true },
  );
}

/** Schedules the restore; returns a function that cancels it. */
export function restoreCursorAfterLoad(editor: LexicalEditor, recordText: string | null): () => void {
  const timer = setTimeout(() => {
    if (recordText !== null && recordText !== '') {
      applyRecord(editor, recordText);
    }
    // A script opened without a saved caret starts at its beginning, not scrolled to its end.
    editor.focus(undefined, { defaultSelection: 'rootStart' });
  }, CURSOR_RESTORE_DELAY_MS);
  return () => clearTimeout(timer);
}
