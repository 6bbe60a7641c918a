// Undo and redo keep notes and their marks in agreement. The editor's history brings marks back or takes them away
// as whole editor states; the records follow here: marks gone by an undo or redo take their note out of the store
// (kept aside for this session), marks brought back restore their note (one the writer deleted, too), and a note
// whose marks changed colour takes that colour. Each follow-up is stored with the text, as every note change is.
import { $getRoot, $isElementNode, HISTORIC_TAG, type EditorState, type LexicalEditor, type LexicalNode } from 'lexical';
import { $isInlineCommentNode } from '../../../document/nodes/InlineCommentNode';
import { writeStoredDocument } from '../../../document/stored/writeStoredDocument';
import type { NoteRecord } from '../../../engine/api';
import { useScriptStore } from '../../../stores/ScriptStore';
import { saveNoteWithContent } from '../../../stores/scriptSaving';

/** Notes taken out of the store in this session, by their mark id, so that an undo or redo can bring them back. */
const setAside = new Map<string, NoteRecord>();

export function setNoteAside(note: NoteRecord): void {
  setAside.set(note.inlineMarkId, note);
}

/** Mark id -> colour of its first run, in a state. */
function marksOf(state: EditorState): Map<string, string> {
  return state.read(() => {
    const marks = new Map<string, string>();
    const walk = (node: LexicalNode): void => {
      if ($isInlineCommentNode(node)) {
        if (!marks.has(node.getCommentId())) marks.set(node.getCommentId(), node.getColor());
      } else if ($isElementNode(node)) for (const child of node.getChildren()) walk(child);
    };
    walk($getRoot());
    return marks;
  });
}

export function registerNoteHistory(editor: LexicalEditor, scriptId: string): () => void {
  return editor.registerUpdateListener(({ editorState, prevEditorState, tags }) => {
    if (!tags.has(HISTORIC_TAG)) return;
    const before = marksOf(prevEditorState);
    const after = marksOf(editorState);
    const store = useScriptStore.getState();
    const content = (): string => writeStoredDocument(editorState);
    for (const note of store.notes) {
      if (before.has(note.inlineMarkId) && !after.has(note.inlineMarkId)) {
        setNoteAside(note);
        useScriptStore.getState().removeNote(note.id);
        void saveNoteWithContent({ scriptId, content: content(), removeNoteId: note.id });
      } else {
        const color = after.get(note.inlineMarkId);
        if (color !== undefined && color !== note.color) {
          const recoloured = { ...note, color, updatedAt: Date.now() };
          useScriptStore.getState().updateNote(note.id, { color, updatedAt: recoloured.updatedAt });
          void saveNoteWithContent({ scriptId, content: content(), note: recoloured });
        }
      }
    }
    for (const [markId, color] of after) {
      if (before.has(markId)) continue;
      const kept = setAside.get(markId);
      if (kept === undefined || useScriptStore.getState().notes.some((note) => note.inlineMarkId === markId)) continue;
      setAside.delete(markId);
      const restored = { ...kept, color };
      useScriptStore.getState().setNotes([restored, ...useScriptStore.getState().notes]);
      void saveNoteWithContent({ scriptId, content: content(), note: restored });
    }
  });
}
