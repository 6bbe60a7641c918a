// The editor's own caret: a 2 px bar with a blue gradient that blinks, drawn over the text in place of the platform's
// caret. It shows only while the script text has the focus and the selection is a plain caret. It is placed from the
// selection's rectangle (or, in an empty line, from the paragraph's box), relative to the editor's text area, in the
// frame after each selection change, on scrolls and, for a few frames, after the editor changes size.
import { $getSelection, $isRangeSelection, type LexicalEditor } from 'lexical';
import { CONFIG } from '../../../config/configuration';
import { SCENE_REORDER_TAG } from '../../../document/updateTags';

const DEFAULT_CARET_HEIGHT = 20;
const CARET_WIDTH = 2;
const LINE_HEIGHT_FACTOR = 1.2;
const SETTLE_FRAMES = 18;
const START_DELAY = 50;

export const CUSTOM_CARET_CLASS = 'custom-caret';

interface Place {
  left: number;
  top: number;
  height: number;
}

/** Where the caret goes for an empty line: from the paragraph's padding box and its alignment. */
function placeInEmptyLine(block: HTMLElement): Place {
  const style = getComputedStyle(block);
  const rect = block.getBoundingClientRect();
  const fontSize = Number.parseFloat(style.fontSize);
  const height = Number.isFinite(fontSize) ? fontSize * LINE_HEIGHT_FACTOR : DEFAULT_CARET_HEIGHT;
  const lineHeight = Number.parseFloat(style.lineHeight);
  const paddingTop = Number.parseFloat(style.paddingTop) || 0;
  const paddingLeft = Number.parseFloat(style.paddingLeft) || 0;
  const paddingRight = Number.parseFloat(style.paddingRight) || 0;
  const top = rect.top + paddingTop + (Number.isFinite(lineHeight) && lineHeight > height ? (lineHeight - height) / 2 : 0);
  const align = style.textAlign;
  const left =
    align === 'center'
      ? rect.left + paddingLeft + (rect.width - paddingLeft - paddingRight) / 2
      : align === 'right' || align === 'end'
        ? rect.right - paddingRight - CARET_WIDTH
        : rect.left + paddingLeft;
  return { left, top, height };
}

export function registerCustomCaret(editor: LexicalEditor, container: HTMLElement): () => void {
  const caret = document.createElement('div');
  caret.className = CUSTOM_CARET_CLASS;
  caret.setAttribute('aria-hidden', 'true');
  caret.hidden = true;
  container.appendChild(caret);
  let frame: number | null = null;
  let settling = 0;

  const place = (): void => {
    frame = null;
    const root = editor.getRootElement();
    const focused = root !== null && root.contains(document.activeElement);
    const collapsed = editor.getEditorState().read(() => {
      const selection = $getSelection();
      return $isRangeSelection(selection) && selection.isCollapsed();
    });
    const domSelection = window.getSelection();
    if (!focused || !collapsed || domSelection === null || domSelection.rangeCount === 0) {
      caret.hidden = true;
    } else {
      const range = domSelection.getRangeAt(0);
      const rect = range.getBoundingClientRect();
      let where: Place | null = null;
      if (rect.width > 0 || rect.height > 0) {
        where = { left: rect.left, top: rect.top, height: rect.height || DEFAULT_CARET_HEIGHT };
      } else {
        const node = range.startContainer;
        const element = node instanceof HTMLElement ? node : node.parentElement;
        const block = element?.closest<HTMLElement>('p, .outline') ?? null;
        if (block !== null && root.contains(block)) where = placeInEmptyLine(block);
      }
      if (where === null) caret.hidden = true;
      else {
        const origin = container.getBoundingClientRect();
        caret.hidden = false;
        caret.style.transform = `translate(${where.left - origin.left}px, ${where.top - origin.top}px)`;
        caret.style.height = `${where.height}px`;
        // Restart the blink so the caret is seen where it lands.
        caret.style.animation = 'none';
        void caret.offsetWidth;
        caret.style.animation = '';
      }
    }
    if (settling > 0) {
      settling -= 1;
      schedule();
    }
  };
  const schedule = (): void => {
    frame ??= requestAnimationFrame(place);
  };
  const settle = (): void => {
    settling = SETTLE_FRAMES;
    schedule();
  };

  const unregisterUpdates = editor.registerUpdateListener(({ tags, dirtyElements, dirtyLeaves }) => {
    if (dirtyElements.size > 0 || dirtyLeaves.size > 0) {
      if (!tags.has(SCENE_REORDER_TAG)) setTimeout(schedule, CONFIG.EDITOR_START_DELAY);
    } else schedule();
  });
  const onFocusChange = (): void => schedule();
  const root = editor.getRootElement();
  root?.addEventListener('focus', onFocusChange);
  root?.addEventListener('blur', onFocusChange);
  window.addEventListener('scroll', schedule, true);
  window.addEventListener('resize', settle);
  const sizes = new ResizeObserver(settle);
  sizes.observe(container);
  const start = setTimeout(schedule, START_DELAY);
  return () => {
    clearTimeout(start);
    if (frame !== null) cancelAnimationFrame(frame);
    unregisterUpdates();
    root?.removeEventListener('focus', onFocusChange);
    root?.removeEventListener('blur', onFocusChange);
    window.removeEventListener('scroll', schedule, true);
    window.removeEventListener('resize', settle);
    sizes.disconnect();
    caret.remove();
  };
}
