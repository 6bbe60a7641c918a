// Adding, editing, recolouring and deleting a note. A note is one unit: its record and its marks in the text change
// in one editor change (one undo step) and are stored in one engine call; when that call fails, the text goes back
// (unless the writer typed since), the notes in memory go back, and the writer is told.
import type { EditorState, LexicalEditor } from 'lexical';
import { toast } from '../../../components/toast';
import { writeStoredDocument } from '../../../document/stored/writeStoredDocument';
import { COMMENT_COLOR_CHANGE_TAG, COMMENT_DELETE_TAG, COMMENT_INSERT_TAG } from '../../../document/updateTags';
import type { NoteRecord } from '../../../engine/api';
import { randomUuid } from '../../../stores/generateId';
import { useScriptStore } from '../../../stores/ScriptStore';
import { saveNoteWithContent } from '../../../stores/scriptSaving';
import { useUserStore } from '../../../stores/UserStore';
import { $markRuns, $recolorMarks, $runsToMark, $unmarkRuns } from './noteMarks';
import { setNoteAside } from './registerNoteHistory';

interface Step {
  readonly tag: string;
  readonly change: () => void;
  readonly note?: NoteRecord;
  readonly removeNoteId?: string;
  /** The notes in memory once stored (shown at once, put back on a failure). */
  readonly notes: NoteRecord[];
}

async function storeStep(editor: LexicalEditor, scriptId: string, step: Step): Promise<boolean> {
  const before: EditorState = editor.getEditorState();
  const notesBefore = useScriptStore.getState().notes;
  editor.update(step.change, { tag: step.tag, discrete: true });
  const after = editor.getEditorState();
  useScriptStore.getState().setNotes(step.notes);
  const stored = await saveNoteWithContent({
    scriptId,
    content: writeStoredDocument(after),
    ...(step.note === undefined ? {} : { note: step.note }),
    ...(step.removeNoteId === undefined ? {} : { removeNoteId: step.removeNoteId }),
  });
  if (!stored) {
    if (editor.getEditorState() === after && after !== before) editor.setEditorState(before);
    if (useScriptStore.getState().activeScriptId === scriptId) useScriptStore.getState().setNotes(notesBefore);
  }
  return stored;
}

export interface NewNote {
  readonly content: string;
  readonly color: string;
  /** The paragraph to mark, or none: mark the selection. */
  readonly targetNodeKey?: string;
}

/** Adds a note and marks its text; false (and told) when it could not be stored. */
export async function addNote(editor: LexicalEditor, scriptId: string, input: NewNote): Promise<boolean> {
  const user = useUserStore.getState().currentUser;
  if (user === null) return false;
  if (editor.getEditorState().read(() => $runsToMark(input.targetNodeKey)).length === 0) {
    toast.info('notes.nothingToMark');
    return false;
  }
  const now = Date.now();
  const inlineMarkId = `comment-${randomUuid()}`;
  const note: NoteRecord = {
    id: `note-${randomUuid()}`,
    scriptId,
    content: input.content.trim(),
    color: input.color,
    inlineMarkId,
    createdBy: user.id,
    createdByName: user.name,
    ...(user.avatarUrl === undefined ? {} : { createdByAvatar: user.avatarUrl }),
    createdAt: now,
    updatedAt: now,
  } as NoteRecord;
  const stored = await storeStep(editor, scriptId, {
    tag: COMMENT_INSERT_TAG,
    change: () => void $markRuns(input.targetNodeKey, inlineMarkId, input.color),
    note,
    notes: [note, ...useScriptStore.getState().notes],
  });
  if (!stored) toast.error('notes.saveFailed');
  return stored;
}

export async function updateNoteText(editor: LexicalEditor, scriptId: string, id: string, content: string): Promise<boolean> {
  const current = useScriptStore.getState().notes.find((note) => note.id === id);
  if (current === undefined) return false;
  const note = { ...current, content: content.trim(), updatedAt: Date.now() };
  const stored = await storeStep(editor, scriptId, {
    tag: COMMENT_COLOR_CHANGE_TAG,
    change: () => {},
    note,
    notes: useScriptStore.getState().notes.map((entry) => (entry.id === id ? note : entry)),
  });
  if (!stored) toast.error('notes.saveFailed');
  return stored;
}

export async function recolorNote(editor: LexicalEditor, scriptId: string, id: string, color: string): Promise<boolean> {
  const current = useScriptStore.getState().notes.find((note) => note.id === id);
  if (current === undefined) return false;
  const note = { ...current, color, updatedAt: Date.now() };
  const stored = await storeStep(editor, scriptId, {
    tag: COMMENT_COLOR_CHANGE_TAG,
    change: () => void $recolorMarks(current.inlineMarkId, color),
    note,
    notes: useScriptStore.getState().notes.map((entry) => (entry.id === id ? note : entry)),
  });
  if (!stored) toast.error('notes.saveFailed');
  return stored;
}

export async function deleteNote(editor: LexicalEditor, scriptId: string, id: string): Promise<boolean> {
  const current = useScriptStore.getState().notes.find((note) => note.id === id);
  if (current === undefined) return false;
  setNoteAside(current);
  const stored = await storeStep(editor, scriptId, {
    tag: COMMENT_DELETE_TAG,
    change: () => void $unmarkRuns(current.inlineMarkId),
    removeNoteId: id,
    notes: useScriptStore.getState().notes.filter((entry) => entry.id !== id),
  });
  if (!stored) toast.error('notes.deleteFailed');
  return stored;
}
