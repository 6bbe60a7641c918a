import { afterEach, describe, expect, it, vi } from 'vitest';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { readDocument, setDocument } from '../../testing/scriptNotation';
import { importScriptContent } from './importScriptContent';
import { restoreCursorAfterLoad, CURSOR_RESTORE_DELAY_MS } from './restoreCursor';

const STORED =
  '{"root":{"children":[{"children":[{"detail":0,"format":0,"mode":"normal","style":"","text":"INT. YARD","type":"text",' +
  '"version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"heading"}],' +
  '"direction":null,"format":"","indent":0,"type":"root","version":1}}';

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('importing into the open script', () => {
  it('replaces the content in an untagged change and keeps it when the import cannot be read', () => {
    const { editor } = createEditingTestEditor();
    setDocument(editor, ['action:old|']);
    const tags: string[][] = [];
    editor.registerUpdateListener(({ tags: changeTags }) => tags.push([...changeTags]));
    vi.spyOn(console, 'info').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});

    expect(importScriptContent(editor, '{"root":').success).toBe(false);
    expect(error).toHaveBeenCalledWith('[ImportPlugin] Failed to load imported content:', expect.any(String));
    expect(readDocument(editor)).toEqual(['action:old|']);

    expect(importScriptContent(editor, STORED).success).toBe(true);
    expect(readDocument(editor).map((block) => block.replace('|', ''))).toEqual(['heading:INT. YARD']);
    expect(tags.at(-1)).toEqual([]);
  });
});

describe('restoring the caret after loading', () => {
  it.each([
    ['a valid record', '{"anchorPath":[0,0],"anchorOffset":4,"focusPath":[0,0],"focusOffset":4}', ['heading:INT.| YARD'], null],
    ['a path past the end', '{"anchorPath":[3,0],"anchorOffset":0,"focusPath":[3,0],"focusOffset":0}', ['heading:INT. YARD'], '[CursorPositionPlugin] Could not restore cursor - nodes not found at saved paths'],
    ['text that is not JSON', '{', ['heading:INT. YARD'], '[CursorPositionPlugin] Error parsing initial cursor position:'],
  ])('handles %s and takes the focus', (_case, record, document, logged) => {
    vi.useFakeTimers();
    vi.spyOn(console, 'info').mockImplementation(() => {});
    const { editor } = createEditingTestEditor();
    importScriptContent(editor, STORED);
    const focus = vi.spyOn(editor, 'focus').mockImplementation(() => {});
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    restoreCursorAfterLoad(editor, record);
    vi.advanceTimersByTime(CURSOR_RESTORE_DELAY_MS - 1);
    expect(focus).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(focus).toHaveBeenCalledOnce();
    expect(readDocument(editor)).toEqual(document);
    if (logged !== null) {
      expect([...warn.mock.calls, ...error.mock.calls].map((call) => call[0])).toContain(logged);
    }
  });
});
