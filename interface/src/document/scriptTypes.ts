// The seven element types of a script paragraph. A stored document may carry other values; they are kept as read
// and shown without element styling, so the type of a paragraph is a plain string and these are the known ones.

export const SCRIPT_TYPES = [
  'heading',
  'subheading',
  'action',
  'character',
  'dialogue',
  'parenthetical',
  'transition',
] as const;

export type ScriptType = (typeof SCRIPT_TYPES)[number];

/** The element type of new paragraphs and of text that has none of its own. */
export const DEFAULT_SCRIPT_TYPE: ScriptType = 'action';

export function isKnownScriptType(value: string): value is ScriptType {
  return (SCRIPT_TYPES as readonly string[]).includes(value);
}

/** Labels shown in the toolbar and in tooltips and the shortcut list. */
export const SCRIPT_TYPE_LABELS: Readonly<Record<ScriptType, { toolbar: string; tooltip: string }>> = {
  heading: { toolbar: 'Scene', tooltip: 'Scene Heading' },
  subheading: { toolbar: 'Subheading', tooltip: 'Subheading' },
  action: { toolbar: 'Action', tooltip: 'Action' },
  character: { toolbar: 'Character', tooltip: 'Character' },
  dialogue: { toolbar: 'Dialogue', tooltip: 'Dialogue' },
  parenthetical: { toolbar: 'Parenthetical', tooltip: 'Parenthetical' },
  transition: { toolbar: 'Transition', tooltip: 'Transition' },
};
