// A script editor without a page, for unit tests: the same nodes as the real editor, optionally with rich text
// editing, history and the element flow registered.
import { registerRichText } from '@lexical/rich-text';
import { createEmptyHistoryState, registerHistory } from '@lexical/history';
import { mergeRegister } from '@lexical/utils';
import { createEditor, type LexicalEditor } from 'lexical';
import { SCRIPT_NODES } from '../document/nodes/scriptNodes';

export function createTestEditor(): LexicalEditor {
  return createEditor({
    namespace: 'varlune-test',
    nodes: [...SCRIPT_NODES],
    onError: (error) => {
      throw error;
    },
  });
}

/** A test editor with rich text editing and history, like the real one; returns the editor and its teardown. */
export function createEditingTestEditor(extra: (editor: LexicalEditor) => () => void = () => () => {}): {
  editor: LexicalEditor;
  dispose: () => void;
} {
  const editor = createTestEditor();
  const dispose = mergeRegister(
    registerRichText(editor),
    registerHistory(editor, createEmptyHistoryState(), 1000),
    extra(editor),
  );
  return { editor, dispose };
}
