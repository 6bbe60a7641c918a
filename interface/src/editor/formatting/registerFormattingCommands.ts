// Gives the formatting commands their effect on one editor. (The writer's key bindings reach them through the
// formatting feature, which joins the editor to the shortcut store.)
import { mergeRegister, type LexicalEditor } from 'lexical';
import { FORMATTING_COMMAND_PRIORITY } from '../element-flow/priorities';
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
