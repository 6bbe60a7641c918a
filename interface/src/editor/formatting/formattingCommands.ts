// The formatting commands of the script editor. The formatting bar, the shortcuts and other editor concerns
// dispatch them; `registerFormattingCommands` gives them their effect.
import { createCommand, type LexicalCommand } from 'lexical';
import type { OutlineLevel } from '../../document/nodes/OutlineNode';
import type { ScriptType } from '../../document/scriptTypes';

/** Every block the selection touches becomes a script paragraph of this type, keeping its runs. */
export const SET_SCRIPT_TYPE_COMMAND: LexicalCommand<ScriptType> = createCommand('SET_SCRIPT_TYPE_COMMAND');
/** A page break before the script paragraph holding the anchor; the caret stays. */
export const INSERT_PAGE_BREAK_COMMAND: LexicalCommand<void> = createCommand('INSERT_PAGE_BREAK_COMMAND');
/** Makes the anchor's block an outline paragraph of (at most) this level. */
export const SET_OUTLINE_LEVEL_COMMAND: LexicalCommand<OutlineLevel> = createCommand('SET_OUTLINE_LEVEL_COMMAND');
/** Turns the outline paragraph at the anchor into action holding its title. */
export const REMOVE_OUTLINE_COMMAND: LexicalCommand<void> = createCommand('REMOVE_OUTLINE_COMMAND');
