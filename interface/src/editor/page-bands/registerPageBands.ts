// The page bands of the script text. After a change of the document (not a scene move), on resize and when the
// bands are switched on, the pages are counted again in the next display frame (a later request in the same frame
// replaces the earlier one). Page starts get a top margin through the attribute `data-page-start` (the style sheet
// gives the room), and once laid out each start is measured from its own element (its top relative to the overlay
// container), so the bands land in that room wherever the element sits in the tree.
//
// Keeping a key press cheap: only attributes that change are written; the starts are measured again only when they
// changed (after the frames that lay the new marks out) or when the script text changed size (a resize observer,
// whose callback comes after layout, so reading positions there forces nothing). Typing that wraps no line moves no
// band and measures nothing. The bands live inside the scrolling column, so scrolling moves them with the text.
import { $getRoot, type LexicalEditor, type LexicalNode } from 'lexical';
import { $isPageBreakNode } from '../../document/nodes/PageBreakNode';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { SCENE_REORDER_TAG } from '../../document/updateTags';
import { pageCount, paginateOnScreen, type PageStart, type ScreenItem } from './screenPagination';

export const PAGE_START_ATTRIBUTE = 'data-page-start';
/** The room a page start leaves above itself for its band, in px (the style sheet's margin). */
export const PAGE_BAND_HEIGHT_PX = 80;

export interface PageBand {
  key: string;
  pageNumber: number;
  isManualBreak: boolean;
  /** From the top of the overlay container, in px. */
  top: number;
}

// A node that did not change between two editor states is the same object, so its item is read once.
const itemCache = new WeakMap<LexicalNode, ScreenItem>();

/** The document's script paragraphs and page breaks in order; other blocks take no room. */
export function $screenItems(): ScreenItem[] {
  const items: ScreenItem[] = [];
  for (const node of $getRoot().getChildren()) {
    let item = itemCache.get(node);
    if (item === undefined) {
      if ($isPageBreakNode(node)) item = { kind: 'pageBreak', key: node.getKey() };
      else if ($isScriptParagraphNode(node)) {
        item = { kind: 'paragraph', key: node.getKey(), scriptType: node.getScriptType(), text: node.getTextContent() };
      } else continue;
      itemCache.set(node, item);
    }
    items.push(item);
  }
  return items;
}

export interface PageBandOptions {
  /** Whether the bands are drawn; the page count is kept either way. */
  enabled(): boolean;
  onBands(bands: readonly PageBand[]): void;
  onPageCount(count: number): void;
}

export interface PageBands {
  /** The switch changed: count again (bands appear or go). */
  refresh(): void;
  dispose(): void;
}

export function registerPageBands(editor: LexicalEditor, options: PageBandOptions): PageBands {
  let countFrame: number | null = null;
  let measureFrame: number | null = null;
  let starts: PageStart[] = [];
  let marked = new Map<string, HTMLElement>();
  let lastBands: readonly PageBand[] = [];

  const publishBands = (bands: readonly PageBand[]) => {
    const same =
      bands.length === lastBands.length &&
      bands.every((band, index) => {
        const old = lastBands[index]!;
        return old.key === band.key && old.top === band.top && old.pageNumber === band.pageNumber && old.isManualBreak === band.isManualBreak;
      });
    if (same) return;
    lastBands = bands;
    options.onBands(bands);
  };

  const unmarkAll = () => {
    for (const element of marked.values()) element.removeAttribute(PAGE_START_ATTRIBUTE);
    marked = new Map();
  };

  const measure = () => {
    measureFrame = null;
    const container = editor.getRootElement()?.parentElement;
    if (container === null || container === undefined || !options.enabled()) return;
    const origin = container.getBoundingClientRect().top;
    const bands: PageBand[] = [];
    for (const start of starts) {
      const element = marked.get(start.key);
      if (element === undefined || !element.isConnected) continue;
      const top = Math.max(0, Math.round(element.getBoundingClientRect().top - origin - PAGE_BAND_HEIGHT_PX));
      bands.push({ key: start.key, pageNumber: start.pageNumber, isManualBreak: start.isManualBreak, top });
    }
    publishBands(bands);
  };

  const requestMeasure = (frames: number) => {
    if (measureFrame !== null) cancelAnimationFrame(measureFrame);
    const step = (left: number) => {
      measureFrame = requestAnimationFrame(() => (left > 1 ? step(left - 1) : measure()));
    };
    step(frames);
  };

  const count = () => {
    countFrame = null;
    const items = editor.getEditorState().read($screenItems);
    const previousStarts = starts;
    starts = paginateOnScreen(items);
    options.onPageCount(pageCount(items, starts));
    if (!options.enabled()) {
      unmarkAll();
      publishBands([]);
      return;
    }
    // Write the marks that changed, then measure once the view has been laid out again.
    const next = new Map<string, HTMLElement>();
    let newlyMarked = false;
    for (const start of starts) {
      const element = editor.getElementByKey(start.key);
      if (element === null) continue;
      if (element.getAttribute(PAGE_START_ATTRIBUTE) !== 'true') {
        element.setAttribute(PAGE_START_ATTRIBUTE, 'true');
        newlyMarked = true;
      }
      next.set(start.key, element);
    }
    for (const [key, element] of marked) {
      if (next.get(key) !== element) element.removeAttribute(PAGE_START_ATTRIBUTE);
    }
    const moved = marked.size !== next.size || [...next].some(([key, element]) => marked.get(key) !== element);
    marked = next;
    if (newlyMarked) requestMeasure(2);
    else if (moved || !sameStarts(previousStarts, starts) || lastBands.length !== starts.length) requestMeasure(1);
  };

  const requestCount = () => {
    if (countFrame !== null) cancelAnimationFrame(countFrame);
    countFrame = requestAnimationFrame(count);
  };

  const sameStarts = (a: readonly PageStart[], b: readonly PageStart[]): boolean =>
    a.length === b.length &&
    a.every((start, index) => {
      const other = b[index]!;
      return other.key === start.key && other.pageNumber === start.pageNumber && other.isManualBreak === start.isManualBreak;
    });

  // The text's size changes when a line wraps, a paragraph comes or goes, the font or the width changes.
  const resizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => {
    if (options.enabled() && marked.size > 0 && measureFrame === null) measure();
  });
  const stopRoot = editor.registerRootListener((root, previous) => {
    if (previous !== null) resizes?.unobserve(previous);
    if (root !== null) resizes?.observe(root);
  });

  const stopUpdates = editor.registerUpdateListener(({ dirtyElements, dirtyLeaves, tags }) => {
    if (tags.has(SCENE_REORDER_TAG)) return;
    if (dirtyElements.size === 0 && dirtyLeaves.size === 0) return;
    requestCount();
  });
  window.addEventListener('resize', requestCount);
  requestCount();

  return {
    refresh: requestCount,
    dispose: () => {
      stopUpdates();
      stopRoot();
      resizes?.disconnect();
      window.removeEventListener('resize', requestCount);
      if (countFrame !== null) cancelAnimationFrame(countFrame);
      if (measureFrame !== null) cancelAnimationFrame(measureFrame);
      unmarkAll();
    },
  };
}
