import { $getRoot, $getSelection, $isRangeSelection, $isTextNode } from 'lexical';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CONFIG } from '../../config/configuration';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { SCENE_REORDER_TAG, MERGE_INTO_PREVIOUS_STEP_TAG } from '../../document/updateTags';
import { loadScriptContent } from '../loading/loadScriptContent';
import { registerCaretStorage } from './registerCaretStorage';
import { registerDocumentStorage, type DocumentSave } from './registerDocumentStorage';

function typeText(editor: ReturnType<typeof createEditingTestEditor>['editor'], text: string, tag?: string): void {
  editor.update(
    () => {
      const selection = $getSelection();
      if ($isRangeSelection(selection)) {
        selection.insertText(text);
      }
    },
    { discrete: true, ...(tag === undefined ? {} : { tag }) },
  );
}

describe('loading and storing', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function setUp() {
    const { editor, dispose } = createEditingTestEditor();
    const saves: DocumentSave[] = [];
    const storage = registerDocumentStorage(editor, (save) => saves.push(save));
    storage.setScript('script-a');
    return { editor, saves, storage, dispose };
  }

  it('opens an empty script on one empty action paragraph without saving the load', () => {
    const { editor, saves } = setUp();
    loadScriptContent(editor, '');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME * 2);
    expect(saves).toEqual([]);
    expect(editor.getEditorState().read(() => $getRoot().getChildrenSize())).toBe(1);
  });

  it('keeps the editor empty when the stored document cannot be read', () => {
    const { editor } = setUp();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(loadScriptContent(editor, '{"root":{"type":"root","children":[{"type":"image"}]}}').success).toBe(false);
    expect(error).toHaveBeenCalledWith('Failed to load editor content:', expect.stringContaining('image'));
    expect(editor.getEditorState().read(() => $getRoot().getChildrenSize())).toBe(0);
    error.mockRestore();
  });

  it('saves the latest document once the debounce time passes without a further change', () => {
    const { editor, saves } = setUp();
    loadScriptContent(editor, '');
    typeText(editor, 'A');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME - 1);
    typeText(editor, 'B');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME - 1);
    expect(saves).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(saves).toHaveLength(1);
    expect(saves[0]?.storedDocument).toContain('"text":"AB"');
  });

  it('saves at least every SAVE_MAX_WAIT_TIME while the writer keeps typing without a pause', () => {
    const { editor, saves } = setUp();
    loadScriptContent(editor, '');
    const keyEvery = CONFIG.SAVE_DEBOUNCE_TIME / 4;
    const typeFor = (ms: number): void => {
      for (let elapsed = 0; elapsed < ms; elapsed += keyEvery) {
        typeText(editor, 'k');
        vi.advanceTimersByTime(keyEvery);
      }
    };
    typeFor(CONFIG.SAVE_MAX_WAIT_TIME - keyEvery);
    expect(saves).toEqual([]);
    typeFor(keyEvery);
    expect(saves).toHaveLength(1);
    const keysAtFirstSave = (saves[0]?.storedDocument.match(/k/g) ?? []).length;
    expect(keysAtFirstSave).toBe(CONFIG.SAVE_MAX_WAIT_TIME / keyEvery);
    // The next window starts with the next change, not with the save.
    typeFor(CONFIG.SAVE_MAX_WAIT_TIME);
    expect(saves).toHaveLength(2);
    // One more key and the writer stops: it is saved a debounce later, and nothing after that.
    typeText(editor, 'z');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME - 1);
    expect(saves).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(saves).toHaveLength(3);
    vi.advanceTimersByTime(CONFIG.SAVE_MAX_WAIT_TIME * 2);
    expect(saves).toHaveLength(3);
  });

  it('drops the pending save when a scene reorder stores newer text', () => {
    const { editor, saves } = setUp();
    loadScriptContent(editor, '');
    typeText(editor, 'typed');
    typeText(editor, '-moved', SCENE_REORDER_TAG);
    vi.advanceTimersByTime(CONFIG.SAVE_MAX_WAIT_TIME * 2);
    expect(saves).toEqual([]);
    typeText(editor, '-after');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME);
    expect(saves).toHaveLength(1);
    expect(saves[0]?.storedDocument).toContain('typed-moved-after');
  });

  it('ignores merged steps, selection moves and scene reorders (a reorder stores its own text)', () => {
    const { editor, saves } = setUp();
    loadScriptContent(editor, '');
    typeText(editor, 'x', MERGE_INTO_PREVIOUS_STEP_TAG);
    editor.update(() => $getRoot().selectStart(), { discrete: true });
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME * 2);
    expect(saves).toEqual([]);
    typeText(editor, 'y', SCENE_REORDER_TAG);
    vi.advanceTimersByTime(CONFIG.SAVE_MAX_WAIT_TIME * 2);
    expect(saves).toEqual([]);
  });

  it('stores a pending save for its own script when the writer switches scripts', () => {
    const { editor, saves, storage } = setUp();
    loadScriptContent(editor, '');
    typeText(editor, 'draft');
    storage.setScript('script-b');
    expect(saves).toEqual([expect.objectContaining({ scriptId: 'script-a' })]);
  });
});

describe('storing the caret', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('stores the last caret once the writer stops moving it, skipping loads and the record it opened with', () => {
    const { editor } = createEditingTestEditor();
    const stored: string[] = [];
    const opened = '{"anchorPath":[0,0],"anchorOffset":1,"focusPath":[0,0],"focusOffset":1}';
    const caret = registerCaretStorage(editor, (record) => stored.push(record), opened);
    loadScriptContent(editor, '');
    typeText(editor, 'abc');
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME / 2);
    editor.update(() => {
      const text = $getRoot().getFirstDescendant();
      if ($isTextNode(text)) text.select(1, 1);
    }, { discrete: true });
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME - 1);
    expect(stored).toEqual([]);
    vi.advanceTimersByTime(1);
    // Back where it was opened: nothing new to write.
    expect(stored).toEqual([]);
    editor.update(() => {
      const text = $getRoot().getFirstDescendant();
      if ($isTextNode(text)) text.select(0, 2);
    }, { discrete: true });
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME);
    expect(stored).toEqual(['{"anchorPath":[0,0],"anchorOffset":0,"focusPath":[0,0],"focusOffset":2}']);
    // A pending record is dropped with the editor, not handed to the next script.
    editor.update(() => $getRoot().selectEnd(), { discrete: true });
    caret.dispose();
    vi.advanceTimersByTime(CONFIG.SAVE_DEBOUNCE_TIME * 2);
    expect(stored).toHaveLength(1);
  });
});
