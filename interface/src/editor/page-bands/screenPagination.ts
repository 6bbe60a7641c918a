// Where pages start on screen: the character estimate of each script paragraph's height in line units and the
// cutting into pages of 56 units, with manual page breaks. The engine counts the same way for its page figures
// (the two are checked against each other on a table of documents); this copy runs in the editor so that the
// bands follow every keystroke without a round trip.
//
// A paragraph's height: its spacing (the table's, 1 where the table says 0 or nothing) plus its lines, where each
// piece between line feeds, trimmed, takes one line when empty and else its columns broken at the wrap width (a
// wide East Asian character takes two columns and moves whole to the next line at the margin). A paragraph opens a
// new page when, with the heights of the next paragraphs it keeps with, it no longer fits on a page that already
// holds something. A manual break starts the next paragraph's page and counts one page more.
import { CONFIG } from '../../config/configuration';

export type ScreenItem =
  | { kind: 'paragraph'; key: string; scriptType: string; text: string }
  | { kind: 'pageBreak'; key: string };

export interface PageStart {
  key: string;
  pageNumber: number;
  isManualBreak: boolean;
}

const SPACING = CONFIG.ELEMENT_LINE_HEIGHTS as Readonly<Record<string, number>>;
const KEEP = CONFIG.KEEP_TOGETHER as Readonly<Record<string, number>>;
const WIDTHS = CONFIG.CHARS_PER_LINE as Readonly<Record<string, number>>;

// East Asian Wide and Fullwidth characters: Hangul Jamo, CJK, kana, Hangul syllables, fullwidth forms, emoji.
const WIDE =
  /[\u1100-\u115F\u231A\u231B\u2329\u232A\u23E9-\u23EC\u23F0\u23F3\u25FD\u25FE\u2614\u2615\u2648-\u2653\u267F\u2693\u26A1\u26AA\u26AB\u26BD\u26BE\u26C4\u26C5\u26CE\u26D4\u26EA\u26F2\u26F3\u26F5\u26FA\u26FD\u2705\u270A\u270B\u2728\u274C\u274E\u2753-\u2755\u2757\u2795-\u2797\u27B0\u27BF\u2B1B\u2B1C\u2B50\u2B55\u2E80-\u303E\u3041-\u33FF\u3400-\u4DBF\u4E00-\u9FFF\uA000-\uA4CF\uA960-\uA97F\uAC00-\uD7A3\uF900-\uFAFF\uFE10-\uFE19\uFE30-\uFE6F\uFF00-\uFF60\uFFE0-\uFFE6\u{16FE0}-\u{1B2FF}\u{1F004}\u{1F0CF}\u{1F18E}\u{1F191}-\u{1F19A}\u{1F200}-\u{1F251}\u{1F300}-\u{1F64F}\u{1F680}-\u{1F6FF}\u{1F7E0}-\u{1F7EB}\u{1F90C}-\u{1F9FF}\u{1FA70}-\u{1FAFF}\u{20000}-\u{3FFFD}]/u;

function columnsOf(character: string): number {
  return character.charCodeAt(0) < 0x1100 ? 1 : WIDE.test(character) ? 2 : 1;
}

/** Lines a trimmed piece takes when broken at the margin. */
function piecesAtMargin(piece: string, width: number): number {
  let pieces = 0;
  let columns = 0;
  let open = false;
  for (const character of piece) {
    const wide = columnsOf(character);
    if (columns > 0 && columns + wide > width) {
      pieces += 1;
      columns = 0;
    }
    columns += wide;
    open = true;
  }
  return open ? pieces + 1 : 0;
}

export function screenHeight(scriptType: string, text: string): number {
  const width = WIDTHS[scriptType] ?? CONFIG.SCREEN_DEFAULT_CHARS_PER_LINE;
  let lines = 0;
  if (text === '') {
    lines = 1;
  } else {
    for (const piece of text.split('\n')) {
      const pieces = piecesAtMargin(piece.trim(), width);
      lines += pieces === 0 ? 1 : pieces;
    }
    lines = Math.max(1, lines);
  }
  const spacing = SPACING[scriptType] ?? 0;
  return (spacing === 0 ? 1 : spacing) + lines;
}

// Items are immutable: a paragraph that did not change between two counts is the same item and keeps its height.
const heightCache = new WeakMap<ScreenItem, number>();

function heightOf(item: ScreenItem): number {
  if (item.kind === 'pageBreak') return 0;
  let height = heightCache.get(item);
  if (height === undefined) {
    height = screenHeight(item.scriptType, item.text);
    heightCache.set(item, height);
  }
  return height;
}

export function paginateOnScreen(items: readonly ScreenItem[]): PageStart[] {
  const heights = items.map(heightOf);
  const starts: PageStart[] = [];
  let used = 0;
  let page = 1;
  let manualPending = false;
  items.forEach((item, index) => {
    if (item.kind === 'pageBreak') {
      manualPending = true;
      page += 1;
      used = 0;
      return;
    }
    if (manualPending) {
      starts.push({ key: item.key, pageNumber: page, isManualBreak: true });
      manualPending = false;
    }
    const keep = KEEP[item.scriptType] ?? 0;
    let needed = heights[index]!;
    for (let k = 1; k <= keep && index + k < items.length; k += 1) needed += heights[index + k]!;
    if (used + needed > CONFIG.LINES_PER_PAGE && used > 0) {
      page += 1;
      starts.push({ key: item.key, pageNumber: page, isManualBreak: false });
      used = heights[index]!;
    } else {
      used += heights[index]!;
    }
  });
  return starts;
}

/** The number of pages: the last page start's number, one for a document with paragraphs and no start, else 0. */
export function pageCount(items: readonly ScreenItem[], starts: readonly PageStart[]): number {
  if (!items.some((item) => item.kind === 'paragraph')) return 0;
  return starts.length === 0 ? 1 : starts[starts.length - 1]!.pageNumber;
}
