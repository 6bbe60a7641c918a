// How new paragraphs arrive: a moment after the change, each fades in, the k-th a little after the one before, and
// the script scrolls smoothly so the first one stands just below the top of its scroll area.
import type { LexicalEditor, NodeKey } from 'lexical';
import { CONFIG } from '../../config/configuration';

export const ARRIVAL_CLASS = 'ai-arrival';

/** The nearest ancestor that scrolls vertically, or null. */
export function scrollAreaOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

/** Scrolls the area smoothly so that `element` stands AI_SCROLL_OFFSET px below its top. */
export function scrollNearTop(element: HTMLElement): void {
  const area = scrollAreaOf(element);
  if (area === null) return;
  const top = element.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
  area.scrollTo({ top: Math.max(0, top - CONFIG.AI_SCROLL_OFFSET), behavior: 'smooth' });
}

export function playArrival(editor: LexicalEditor, keys: NodeKey[]): void {
  if (keys.length === 0) return;
  setTimeout(() => {
    const elements = keys.map((key) => editor.getElementByKey(key)).filter((element) => element !== null);
    elements.forEach((element, index) => {
      const delay = index * CONFIG.AI_ARRIVAL_STAGGER_MS;
      element.style.setProperty('--ai-arrival-delay', `${delay}ms`);
      element.style.setProperty('--ai-arrival-duration', `${CONFIG.AI_ARRIVAL_FADE_MS}ms`);
      element.classList.add(ARRIVAL_CLASS);
      setTimeout(() => {
        element.classList.remove(ARRIVAL_CLASS);
        element.style.removeProperty('--ai-arrival-delay');
        element.style.removeProperty('--ai-arrival-duration');
      }, delay + CONFIG.AI_ARRIVAL_FADE_MS + CONFIG.AI_ARRIVAL_CLEANUP_MS);
    });
    if (elements[0] !== undefined) scrollNearTop(elements[0]);
  }, CONFIG.AI_ARRIVAL_DELAY_MS);
}
