// The editor of the open script, for controls drawn outside it (the formatting bar, toolbar buttons, dialogs) that
// dispatch its commands or read its selection. Set by `ActiveEditorPlugin` while an editor is mounted; null otherwise.
// Only the workspace's own editor registers here (a read-only preview elsewhere does not).
import type { LexicalEditor } from 'lexical';
import { create } from 'zustand';

interface ActiveEditorState {
  editor: LexicalEditor | null;
}

export const useActiveEditorStore = create<ActiveEditorState>()(() => ({ editor: null }));

/** The open script's editor, or null when none is mounted. */
export function activeEditor(): LexicalEditor | null {
  return useActiveEditorStore.getState().editor;
}

/** The open script's editor for a component, re-rendering when it changes. */
export function useActiveEditor(): LexicalEditor | null {
  return useActiveEditorStore((state) => state.editor);
}
