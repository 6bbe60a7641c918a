// Lets the browser tests and the typing benchmark read the stored document and load one. Installed only in the
// development server or when the page is opened with "?test-hooks"; it offers nothing the page cannot already do.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getSelection, $isRangeSelection } from 'lexical';
import { useEffect } from 'react';
import { writeStoredDocument } from '../../document/stored/writeStoredDocument';
import { loadScriptContent, type LoadResult } from '../loading/loadScriptContent';

export interface EditorTestHook {
  getStoredDocument(): string;
  /** True once the editor holds a text selection or caret (it follows the page's selection asynchronously). */
  hasTextSelection(): boolean;
  /** True once the editor holds a plain caret (no selected text). */
  hasCaret(): boolean;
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
      hasTextSelection: () => editor.getEditorState().read(() => $isRangeSelection($getSelection())),
      hasCaret: () =>
        editor.getEditorState().read(() => {
          const selection = $getSelection();
          return $isRangeSelection(selection) && selection.isCollapsed();
        }),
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
