// Content imported into the open script (from a Fountain or Final Draft file) or restored from a version replaces
// the editor's whole content in a change without tag, so it is saved like an edit. Content that cannot be read is
// discarded and the editor keeps what it had.
import { type LexicalEditor } from 'lexical';
import { $replaceDocument, readStoredDocument } from '../../document/stored/readStoredDocument';
import type { LoadResult } from './loadScriptContent';

export function importScriptContent(editor: LexicalEditor, storedDocument: string): LoadResult {
  const result = readStoredDocument(storedDocument);
  if (!result.success) {
    console.error('[ImportPlugin] Failed to load imported content:', result.error);
    return { success: false, error: result.error };
  }
  // An error thrown while the nodes are built goes to the editor's own handler, which keeps the previous content.
  let built = false;
  editor.update(
    () => {
      $replaceDocument(result.document);
      built = true;
    },
    { discrete: true },
  );
  if (!built) {
    const error = 'the editor could not build the document';
    console.error('[ImportPlugin] Failed to load imported content:', error);
    return { success: false, error };
  }
  console.info('[ImportPlugin] Imported content loaded into editor');
  return { success: true };
}
