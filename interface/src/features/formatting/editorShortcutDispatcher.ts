// The editor route of the shortcuts: key presses inside one editor's script text go to the writer's bindings of scope
// "editor", ahead of the element flow (critical priority).
import { KEY_DOWN_COMMAND, type LexicalEditor } from 'lexical';
import { SHORTCUT_KEY_PRIORITY } from '../../editor/element-flow/priorities';
import type { ShortcutsStoreApi } from '../../stores/ShortcutsStore';
import { dispatchShortcut } from '../../stores/shortcuts/shortcutDispatch';

export function registerEditorShortcutDispatcher(editor: LexicalEditor, store: ShortcutsStoreApi): () => void {
  return editor.registerCommand(
    KEY_DOWN_COMMAND,
    (event) => (editor.isEditable() ? dispatchShortcut(store, event, 'editor') : false),
    SHORTCUT_KEY_PRIORITY,
  );
}
