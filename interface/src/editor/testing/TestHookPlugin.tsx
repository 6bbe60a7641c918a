// Lets the browser tests and the typing benchmark read the stored document and load one. Installed only in the
// development server or when the page is opened with "?test-hooks"; it offers nothing the page cannot already do.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { writeStoredDocument } from '../../document/stored/writeStoredDocument';
import { loadScriptContent, type LoadResult } from '../loading/loadScriptContent';

export interface EditorTestHook {
  getStoredDocument(): string;
  loadStoredDocument(text: string): LoadResult;
  /** Resolves with the time (performance.now) at which the next committed content change was seen. */
  nextCommit(): Promise<number>;
}

declare global {
  interface Window {
    __varluneEditor?: EditorTestHook;
  }
}

export function testHooksWanted(): boolean {
  return import.meta.env.DEV || new URLSearchParams(window.location.search).has('test-hooks');
}

export function TestHookPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    window.__varluneEditor = {
      getStoredDocument: () => writeStoredDocument(editor.getEditorState()),
      loadStoredDocument: (text) => loadScriptContent(editor, text),
      nextCommit: () =>
        new Promise((resolve) => {
          const unregister = editor.registerUpdateListener(({ dirtyElements, dirtyLeaves }) => {
            if (dirtyElements.size > 0 || dirtyLeaves.size > 0) {
              unregister();
              resolve(performance.now());
            }
          });
        }),
    };
    return () => {
      delete window.__varluneEditor;
    };
  }, [editor]);
  return null;
}
