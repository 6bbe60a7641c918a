// Command priorities of the element flow, in one place so that the order between editor concerns is visible.
import { COMMAND_PRIORITY_CRITICAL, COMMAND_PRIORITY_EDITOR, COMMAND_PRIORITY_HIGH, COMMAND_PRIORITY_LOW } from 'lexical';

/**
 * Enter, Tab, Backspace, Delete, Escape and paste: above the rich-text defaults (editor priority), which they
 * replace, and below the critical priority that the writer's customised shortcuts and an open character
 * suggestion list use, because those must see the key first.
 */
export const ELEMENT_FLOW_KEY_PRIORITY = COMMAND_PRIORITY_HIGH;

/** Drag and drop inside the script text: swallowed, but after anything more specific that wants to see it. */
export const DRAG_AND_DROP_PRIORITY = COMMAND_PRIORITY_LOW;

/**
 * The writer's own key bindings: ahead of every other key handling in the script text, so that a bound combination
 * wins over the built-in keys (Enter and Tab included, when the writer binds them). Registered on the key-down
 * command, which the editor dispatches before it derives the named keys.
 */
export const SHORTCUT_KEY_PRIORITY = COMMAND_PRIORITY_CRITICAL;

/**
 * Arrow keys, Enter and Escape while the character suggestion list is open: before the element flow, which would
 * otherwise open a dialogue paragraph. Tab is not taken, so the element flow still wins there.
 */
export const AUTOCOMPLETE_KEY_PRIORITY = COMMAND_PRIORITY_CRITICAL;

/** The formatting commands have one meaning; nothing else listens to them. */
export const FORMATTING_COMMAND_PRIORITY = COMMAND_PRIORITY_EDITOR;
