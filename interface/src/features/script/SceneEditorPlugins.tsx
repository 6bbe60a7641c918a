// The scene sidebar's listeners inside the open script's editor: margin numbers and the active scene, focus mode,
// reordering and navigation. Each is a plain register function; these hooks only mount them.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, type JSX } from 'react';
import { useScriptStore } from '../../stores/ScriptStore';
import { CommentingLayer } from './notes/CommentingLayer';
import { NoteInput } from './notes/NoteInput';
import { registerNoteHistory } from './notes/registerNoteHistory';
import './notes/notes.css';
import { registerCustomCaret } from './scenes/registerCustomCaret';
import { registerFocusMode } from './scenes/registerFocusMode';
import { registerSceneReorder } from './scenes/registerSceneReorder';
import { registerSceneTracking } from './scenes/registerSceneTracking';

export function SceneTrackingPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => registerSceneTracking(editor), [editor]);
  return null;
}

export function FocusModePlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => registerFocusMode(editor), [editor]);
  return null;
}

/** The editor's own caret, drawn in the editor's text area. */
export function CustomCaretPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    const container = editor.getRootElement()?.parentElement ?? null;
    return container === null ? undefined : registerCustomCaret(editor, container);
  }, [editor]);
  return null;
}

export function SceneReorderPlugin(): null {
  const [editor] = useLexicalComposerContext();
  const scriptId = useScriptStore((state) => state.activeScriptId);
  useEffect(() => (scriptId === null ? undefined : registerSceneReorder(editor, scriptId)), [editor, scriptId]);
  return null;
}

/** Commenting mode's card and button, the note input, undo and redo of notes, and the keys of notes and focus mode. */
export function NotesPlugin(): JSX.Element {
  const [editor] = useLexicalComposerContext();
  const scriptId = useScriptStore((state) => state.activeScriptId);
  useEffect(() => (scriptId === null ? undefined : registerNoteHistory(editor, scriptId)), [editor, scriptId]);
  return (
    <>
      <CommentingLayer />
      <NoteInput />
    </>
  );
}
