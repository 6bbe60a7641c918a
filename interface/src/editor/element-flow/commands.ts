// Commands of the element flow that other parts of the editor (toolbars, menus, tests) may dispatch too.
import { createCommand, type LexicalCommand } from 'lexical';

export type CycleDirection = 'forward' | 'backward';

/** Moves the element type of the paragraph at the selection's anchor along the Tab (or Shift+Tab) table. */
export const CYCLE_SCRIPT_TYPE_COMMAND: LexicalCommand<CycleDirection> = createCommand('CYCLE_SCRIPT_TYPE_COMMAND');

