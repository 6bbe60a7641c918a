import { afterEach, describe, expect, it, vi } from 'vitest';
import { createEditor } from 'lexical';
import { SCRIPT_NODES } from '../../document/nodes/scriptNodes';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { readDocument, setDocument } from '../../testing/scriptNotation';
import { importScriptContent } from './importScriptContent';
import { loadScriptContent } from './loadScriptContent';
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

describe('loading a script', () => {
  // A tab in the token mode passes the reader's checks, but the editor's tab node cannot take it: building the nodes
  // throws, and the editor (which reports such errors and keeps its state) would stay empty.
  const TAB_IN_TOKEN_MODE =
    '{"root":{"children":[{"children":[{"detail":2,"format":0,"mode":"token","style":"","text":"\\t","type":"tab",' +
    '"version":1}],"direction":null,"format":"","indent":0,"type":"script-paragraph","version":1,"scriptType":"action"}],' +
    '"direction":null,"format":"","indent":0,"type":"root","version":1}}';

  it.each([
    ['text the reader refuses', '{"root":{"children":[{"type":"image"}],"type":"root"}}', 'unknown node type "image"'],
    ['nodes the editor cannot build', TAB_IN_TOKEN_MODE, 'the editor could not build the document'],
  ])('reports %s as a failed load, never as an empty script', (_case, stored, reason) => {
    const errors: Error[] = [];
    const editor = createEditor({ namespace: 'varlune-test', nodes: [...SCRIPT_NODES], onError: (error) => errors.push(error) });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const loaded = loadScriptContent(editor, stored);
    expect(loaded).toEqual({ success: false, error: expect.stringContaining(reason) });
    expect(editor.getEditorState().read(() => editor.getEditorState()._nodeMap.size)).toBe(1);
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
