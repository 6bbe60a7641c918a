// Command priorities of the element flow, in one place so that the order between editor concerns is visible.
import { COMMAND_PRIORITY_HIGH, COMMAND_PRIORITY_LOW } from 'lexical';

/**
 * Enter, Tab, Backspace, Delete, Escape and paste: above the rich-text defaults (editor priority), which they
 * replace, and below the critical priority that the writer's customised shortcuts and an open character
 * suggestion list use, because those must see the key first.
 */
export const ELEMENT_FLOW_KEY_PRIORITY = COMMAND_PRIORITY_HIGH;

/** Drag and drop inside the script text: swallowed, but after anything more specific that wants to see it. */
export const DRAG_AND_DROP_PRIORITY = COMMAND_PRIORITY_LOW;
