// Mounts the save road on the open editor: every committed change becomes the pending save of this editor's script
// (captured now, so a switch of script a moment later cannot move it), handed to the engine after the pause or the
// maximum wait; the caret is stored after its own pause. Unmounting (switching scripts, closing) hands the pending
// text over at once and drops a pending caret.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { registerCaretStorage } from '../../editor/storage/registerCaretStorage';
import { registerDocumentStorage } from '../../editor/storage/registerDocumentStorage';
import { registerEditorFlush } from '../../stores/editorFlush';
import { markContentPending, onCursorPositionChange, onEditorContentChange } from '../../stores/scriptSaving';

export interface ScriptStoragePluginProps {
  readonly scriptId: string;
  /** The caret record the script was opened with. */
  readonly openedCursor: string | null;
}

export function ScriptStoragePlugin({ scriptId, openedCursor }: ScriptStoragePluginProps): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    const content = registerDocumentStorage(
      editor,
      (save) => onEditorContentChange({ scriptId: save.scriptId, content: save.storedDocument }),
      { onPending: () => markContentPending(scriptId) },
    );
    content.setScript(scriptId);
    const caret = registerCaretStorage(editor, (record) => void onCursorPositionChange(record, scriptId), openedCursor);
    const unregisterFlush = registerEditorFlush(() => {
      content.flush();
      caret.flush();
    });
    return () => {
      unregisterFlush();
      content.dispose();
      caret.dispose();
    };
    // The caret record only matters when the editor opens; a later one must not re-register the listeners.
  }, [editor, scriptId]);
  return null;
}
