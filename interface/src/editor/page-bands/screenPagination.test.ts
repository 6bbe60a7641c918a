import { describe, expect, it } from 'vitest';
import { paginateOnScreen, screenHeight, type ScreenItem } from './screenPagination';

const paragraph = (key: string, scriptType: string, text: string): ScreenItem => ({ kind: 'paragraph', key, scriptType, text });
const pageBreak = (key: string): ScreenItem => ({ kind: 'pageBreak', key });
/** n action paragraphs of one line each (1.5 units with their spacing). */
const actions = (n: number, from = 0) => Array.from({ length: n }, (_, i) => paragraph(`a${from + i}`, 'action', 'He waits.'));

describe('paragraph heights on screen', () => {
  it.each<[string, string, string, number]>([
    ['an empty paragraph is one line plus spacing', 'action', '', 1.5],
    ['dialogue of 36 characters wraps to 2 lines plus a line of spacing', 'dialogue', 'x'.repeat(36), 3],
    ['a line feed starts a piece; an empty piece is one line', 'action', 'one\n\ntwo', 3.5],
    ['an unknown type wraps at 55 with one line of spacing', 'shot', 'x'.repeat(56), 3],
    ['wide characters take two columns', 'dialogue', '雨'.repeat(18), 3],
  ])('%s', (_name, type, text, height) => {
    expect(screenHeight(type, text)).toBe(height);
  });
});

describe('page starts on screen', () => {
  it('starts page 2 when the next paragraph no longer fits', () => {
    // 36 paragraphs of 1.5 fill 54 units; the 37th with the one it keeps with needs 3 more.
    expect(paginateOnScreen(actions(40))).toEqual([{ key: 'a36', pageNumber: 2, isManualBreak: false }]);
  });

  it('keeps a heading with the two paragraphs after it', () => {
    const items = [...actions(35), paragraph('h', 'heading', 'INT. ROOM'), ...actions(3, 35)];
    // 52.5 used; the heading (2.5) with two actions (3) needs 5.5 and opens page 2.
    expect(paginateOnScreen(items)[0]).toEqual({ key: 'h', pageNumber: 2, isManualBreak: false });
  });

  it('counts manual breaks, twice in a row too, and ignores one at the end', () => {
    expect(paginateOnScreen([pageBreak('b0'), paragraph('p', 'action', 'x')])).toEqual([{ key: 'p', pageNumber: 2, isManualBreak: true }]);
    expect(paginateOnScreen([paragraph('p', 'action', 'x'), pageBreak('b1'), pageBreak('b2'), paragraph('q', 'action', 'y'), pageBreak('b3')])).toEqual([
      { key: 'q', pageNumber: 3, isManualBreak: true },
    ]);
  });

  it('places a paragraph taller than a page whole, on a fresh page unless it is first', () => {
    const tall = paragraph('t', 'action', 'x'.repeat(60 * 60));
    expect(paginateOnScreen([tall])).toEqual([]);
    expect(paginateOnScreen([paragraph('a', 'action', 'x'), tall, paragraph('b', 'action', 'y')])).toEqual([
      { key: 't', pageNumber: 2, isManualBreak: false },
      { key: 'b', pageNumber: 3, isManualBreak: false },
    ]);
  });
});
