// Escape gives up the keyboard focus. Anything else that closes on Escape (the expanded title page) is told
// through the callback; an open character suggestion list sees the key first and keeps it.
import { KEY_ESCAPE_COMMAND, type LexicalEditor } from 'lexical';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';

export function registerEscapeKey(editor: LexicalEditor, onEscape?: () => void): () => void {
  return editor.registerCommand<KeyboardEvent>(
    KEY_ESCAPE_COMMAND,
    (event) => {
      event.preventDefault();
      editor.blur();
      onEscape?.();
      return true;
    },
    ELEMENT_FLOW_KEY_PRIORITY,
  );
}
