// Loads content handed to the open script from outside the editor (an import, a restored version): it replaces the
// document in a change that is saved like an edit, and the request is cleared whether or not it could be read.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { importScriptContent } from '../../editor/loading/importScriptContent';
import { useScriptStore } from '../../stores/ScriptStore';

export function ImportContentPlugin(): null {
  const [editor] = useLexicalComposerContext();
  const importContent = useScriptStore((state) => state.importContent);
  useEffect(() => {
    if (importContent === null) return;
    importScriptContent(editor, importContent);
    useScriptStore.getState().setImportContent(null);
  }, [editor, importContent]);
  return null;
}
