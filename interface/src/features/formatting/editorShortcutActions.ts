// The effects of the shortcut actions of scope "editor" that the formatting commands carry out. They act on the
// open script's editor; without one they do not run ("No editor available") and the key goes on.
import { FORMAT_TEXT_COMMAND, type LexicalCommand, type LexicalEditor } from 'lexical';
import type { ScriptType } from '../../document/scriptTypes';
import { registerShortcutHandlers, type ShortcutHandler } from '../../stores/ShortcutsStore';
import type { ShortcutActionId } from '../../stores/shortcuts/shortcutActions';
import {
  INSERT_PAGE_BREAK_COMMAND,
  REMOVE_OUTLINE_COMMAND,
  SET_OUTLINE_LEVEL_COMMAND,
  SET_SCRIPT_TYPE_COMMAND,
} from '../../editor/formatting/formattingCommands';

/** The element type each format action sets. */
export const FORMAT_ACTION_TYPES: Readonly<Partial<Record<ShortcutActionId, ScriptType>>> = {
  formatHeading: 'heading',
  formatSubheading: 'subheading',
  formatAction: 'action',
  formatCharacter: 'character',
  formatDialogue: 'dialogue',
  formatParenthetical: 'parenthetical',
  formatTransition: 'transition',
};

export function registerEditorShortcutActions(currentEditor: () => LexicalEditor | null): () => void {
  const dispatching =
    <T,>(command: LexicalCommand<T>, payload: T): ShortcutHandler =>
    () => {
      const editor = currentEditor();
      if (editor === null) return { success: false, error: 'No editor available' };
      editor.dispatchCommand(command, payload);
      return { success: true };
    };
  const formats = Object.fromEntries(
    Object.entries(FORMAT_ACTION_TYPES).map(([id, type]) => [id, dispatching(SET_SCRIPT_TYPE_COMMAND, type)]),
  );
  return registerShortcutHandlers({
    ...formats,
    insertPageBreak: dispatching(INSERT_PAGE_BREAK_COMMAND, undefined),
    applyOutlineLevel1: dispatching(SET_OUTLINE_LEVEL_COMMAND, 1),
    applyOutlineLevel2: dispatching(SET_OUTLINE_LEVEL_COMMAND, 2),
    applyOutlineLevel3: dispatching(SET_OUTLINE_LEVEL_COMMAND, 3),
    removeOutline: dispatching(REMOVE_OUTLINE_COMMAND, undefined),
    formatBold: dispatching(FORMAT_TEXT_COMMAND, 'bold'),
    formatItalic: dispatching(FORMAT_TEXT_COMMAND, 'italic'),
    formatUnderline: dispatching(FORMAT_TEXT_COMMAND, 'underline'),
  });
}
