// Key presses and typing for headless editor tests: each dispatches the command the page would dispatch for the
// key, then waits until the editor has committed the change and any change that listeners scheduled after it.
import {
  $getSelection,
  $isRangeSelection,
  KEY_BACKSPACE_COMMAND,
  KEY_DELETE_COMMAND,
  KEY_ENTER_COMMAND,
  KEY_ESCAPE_COMMAND,
  KEY_TAB_COMMAND,
  type LexicalEditor,
} from 'lexical';

export type TestKey = 'Enter' | 'Shift+Enter' | 'Tab' | 'Shift+Tab' | 'Backspace' | 'Delete' | 'Escape';

/** Waits until pending editor updates, and those they schedule, have run. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 3; round += 1) {
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

export async function press(editor: LexicalEditor, key: TestKey): Promise<void> {
  const shiftKey = key.startsWith('Shift+');
  const name = key.replace('Shift+', '');
  const event = new KeyboardEvent('keydown', { key: name, shiftKey, cancelable: true });
  editor.update(() => {
    switch (name) {
      case 'Enter':
        editor.dispatchCommand(KEY_ENTER_COMMAND, event);
        break;
      case 'Tab':
        editor.dispatchCommand(KEY_TAB_COMMAND, event);
        break;
      case 'Backspace':
        editor.dispatchCommand(KEY_BACKSPACE_COMMAND, event);
        break;
      case 'Delete':
        editor.dispatchCommand(KEY_DELETE_COMMAND, event);
        break;
      case 'Escape':
        editor.dispatchCommand(KEY_ESCAPE_COMMAND, event);
        break;
    }
  });
  await settle();
}

/** Types text one character at a time, as a writer would, letting listeners see every intermediate state. */
export async function type(editor: LexicalEditor, text: string): Promise<void> {
  for (const character of text) {
    editor.update(() => {
      const selection = $getSelection();
      if ($isRangeSelection(selection)) {
        selection.insertText(character);
      }
    });
    await settle();
  }
}
