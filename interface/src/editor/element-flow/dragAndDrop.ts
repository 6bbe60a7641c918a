// Dragging text inside the script text and dropping anything onto it are disabled: moving screenplay elements by
// drag would carry element types into places the element flow never produces.
import { DRAGOVER_COMMAND, DRAGSTART_COMMAND, DROP_COMMAND, mergeRegister, type LexicalEditor } from 'lexical';
import { DRAG_AND_DROP_PRIORITY } from './priorities';

function swallow(event: DragEvent): boolean {
  event.preventDefault();
  return true;
}

export function registerDragAndDropBlock(editor: LexicalEditor): () => void {
  return mergeRegister(
    editor.registerCommand(DRAGSTART_COMMAND, swallow, DRAG_AND_DROP_PRIORITY),
    editor.registerCommand(DRAGOVER_COMMAND, swallow, DRAG_AND_DROP_PRIORITY),
    editor.registerCommand(DROP_COMMAND, swallow, DRAG_AND_DROP_PRIORITY),
  );
}
