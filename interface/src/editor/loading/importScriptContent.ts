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
  editor.update(
    () => {
      $replaceDocument(result.document);
    },
    { discrete: true },
  );
  console.info('[ImportPlugin] Imported content loaded into editor');
  return { success: true };
}
