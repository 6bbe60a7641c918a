// Gives the formatting commands their effect on one editor and routes the writer's key bindings of scope "editor"
// to them while the keyboard focus is in the script text.
import { KEY_DOWN_COMMAND, mergeRegister, type LexicalEditor } from 'lexical';
import type { ShortcutsStoreApi } from '../../stores/ShortcutsStore';
import { dispatchShortcut } from '../../stores/shortcuts/shortcutDispatch';
import { FORMATTING_COMMAND_PRIORITY, SHORTCUT_KEY_PRIORITY } from '../element-flow/priorities';
import {
  INSERT_PAGE_BREAK_COMMAND,
  REMOVE_OUTLINE_COMMAND,
  SET_OUTLINE_LEVEL_COMMAND,
  SET_SCRIPT_TYPE_COMMAND,
} from './formattingCommands';
import { $insertPageBreak } from './insertPageBreak';
import { $removeOutline, $setOutlineLevel, type OutlineLevelOptions } from './outlineLevel';
import { $setScriptType } from './setScriptType';

export function registerFormattingCommands(editor: LexicalEditor, options: OutlineLevelOptions = {}): () => void {
  return mergeRegister(
    editor.registerCommand(SET_SCRIPT_TYPE_COMMAND, (type) => $setScriptType(type), FORMATTING_COMMAND_PRIORITY),
    editor.registerCommand(INSERT_PAGE_BREAK_COMMAND, () => $insertPageBreak(), FORMATTING_COMMAND_PRIORITY),
    editor.registerCommand(
      SET_OUTLINE_LEVEL_COMMAND,
      (level) => $setOutlineLevel(level, options),
      FORMATTING_COMMAND_PRIORITY,
    ),
    editor.registerCommand(REMOVE_OUTLINE_COMMAND, () => $removeOutline(), FORMATTING_COMMAND_PRIORITY),
  );
}

/** The editor route of the shortcuts: only key presses inside this editor's script text reach it. */
export function registerEditorShortcutDispatcher(editor: LexicalEditor, store: ShortcutsStoreApi): () => void {
  return editor.registerCommand(
    KEY_DOWN_COMMAND,
    (event) => (editor.isEditable() ? dispatchShortcut(store, event, 'editor') : false),
    SHORTCUT_KEY_PRIORITY,
  );
}
