// Loading a script's stored document into the editor. The load replaces the whole content in one change tagged
// "skip-initial-load", so it is not saved back; an empty text gives one empty action paragraph holding the caret. A
// document that cannot be read leaves the editor empty. Either way the content then counts as loaded, and the
// undo history starts from it. A failed load is reported to the caller, which opens the script read-only.
import { $getRoot, CLEAR_HISTORY_COMMAND, type LexicalEditor } from 'lexical';
import { $createScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { $replaceDocument, readStoredDocument } from '../../document/stored/readStoredDocument';
import { SKIP_INITIAL_LOAD_TAG } from '../../document/updateTags';

export type LoadResult = { success: true } | { success: false; error: string };

export function loadScriptContent(editor: LexicalEditor, storedDocument: string): LoadResult {
  if (storedDocument === '') {
    editor.update(
      () => {
        const root = $getRoot();
        root.clear();
        root.setDirection(null);
        const paragraph = $createScriptParagraphNode('action');
        root.append(paragraph);
        paragraph.selectStart();
      },
      { tag: SKIP_INITIAL_LOAD_TAG, discrete: true },
    );
    editor.dispatchCommand(CLEAR_HISTORY_COMMAND, undefined);
    return { success: true };
  }
  const result = readStoredDocument(storedDocument);
  if (!result.success) {
    console.error('Failed to load editor content:', result.error);
    editor.update(() => $getRoot().clear(), { tag: SKIP_INITIAL_LOAD_TAG, discrete: true });
    return { success: false, error: result.error };
  }
  // The editor reports an error thrown while the nodes are built (a value its nodes cannot take) to its own handler
  // and keeps its previous, empty state: that is a failed load too, never an empty script.
  let built = false;
  editor.update(
    () => {
      $replaceDocument(result.document);
      built = true;
    },
    { tag: SKIP_INITIAL_LOAD_TAG, discrete: true },
  );
  if (!built) {
    const error = 'the editor could not build the document';
    console.error('Failed to load editor content:', error);
    return { success: false, error };
  }
  editor.dispatchCommand(CLEAR_HISTORY_COMMAND, undefined);
  return { success: true };
}
