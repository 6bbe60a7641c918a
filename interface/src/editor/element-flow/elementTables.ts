// Which element follows which: the type a new paragraph receives after Enter, and the type Tab and Shift+Tab give
// the current paragraph. Tab walks action, character, transition, heading and back to action; Shift+Tab walks
// the cycle backwards; dialogue and parenthetical swap under both keys; a subheading leaves the cycle.
import type { ScriptType } from '../../document/scriptTypes';

/** Types without an entry (action, and any unknown type) keep their own type after Enter. */
export const ENTER_TABLE: Readonly<Partial<Record<ScriptType, ScriptType>>> = {
  heading: 'action',
  subheading: 'action',
  character: 'dialogue',
  parenthetical: 'dialogue',
  dialogue: 'action',
  transition: 'heading',
};

export const TAB_TABLE: Readonly<Record<ScriptType, ScriptType>> = {
  action: 'character',
  character: 'transition',
  transition: 'heading',
  heading: 'action',
  subheading: 'action',
  dialogue: 'parenthetical',
  parenthetical: 'dialogue',
};

export const SHIFT_TAB_TABLE: Readonly<Record<ScriptType, ScriptType>> = {
  action: 'heading',
  character: 'action',
  transition: 'character',
  heading: 'transition',
  subheading: 'heading',
  dialogue: 'parenthetical',
  parenthetical: 'dialogue',
};

function lookUp<T>(table: Readonly<Partial<Record<ScriptType, T>>>, scriptType: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(table, scriptType) ? table[scriptType as ScriptType] : undefined;
}

/** The type of the empty paragraph Enter opens after a paragraph of this type, or undefined to keep the type. */
export function typeAfterEnter(scriptType: string): ScriptType | undefined {
  return lookUp(ENTER_TABLE, scriptType);
}

/** The type Tab (or Shift+Tab when backwards) gives a paragraph; an unknown type stays as it is. */
export function typeAfterTab(scriptType: string, backwards: boolean): string {
  return lookUp(backwards ? SHIFT_TAB_TABLE : TAB_TABLE, scriptType) ?? scriptType;
}
