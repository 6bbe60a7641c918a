// The save road's timing rules against a fake engine and fake timers: one save at a time per script with the newest
// text next, a failed save retried and shown, an edit kept with the script it was made in, late derived lists
// ignored, and the title page written once per pause for the script it was edited in.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { $getSelection, $isRangeSelection } from 'lexical';
import { CONFIG } from '../config/configuration';
import { createFakeEngine, type FakeEngine } from '../engine/fakeEngine';
import type { ScriptSaved } from '../engine/api';
import { registerDocumentStorage } from '../editor/storage/registerDocumentStorage';
import { loadScriptContent } from '../editor/loading/loadScriptContent';
import { createEditingTestEditor } from '../testing/headlessEditor';
import { useProjectsStore } from './ProjectsStore';
import {
  applySavedEntities,
  flushContentSaves,
  onEditorContentChange,
  resetScriptSaving,
  setSaveFailureNotifier,
  setSaveRecoveredNotifier,
  setSaveSupersededNotifier,
} from './scriptSaving';
import { initialScriptState, useScriptStore } from './ScriptStore';
import { editTitlePageField, resetTitlePageSaving } from './titlePageSaving';
import { setWorkspaceBridge } from './workspaceEngine';
import { defaultTitlePage } from '../document/titlePage';

function entities(sceneTitles: string[]): ScriptSaved['entities'] {
  return {
    scenes: sceneTitles.map((title, index) => ({ id: `scene-${title}`, number: index + 1, title, documentOrder: index, characters: [] })),
    outlines: [],
    characters: [],
    locations: [],
    props: [],
  };
}

interface Deferred {
  params: { scriptId: string; content: string };
  resolve: () => void;
  reject: (error: Error) => void;
}

/** An engine whose content saves are answered by hand, in order. */
function manualSaveEngine(): { fake: FakeEngine; saves: Deferred[] } {
  const fake = createFakeEngine();
  const saves: Deferred[] = [];
  let clock = 0;
  fake.handle(
    'scripts.saveContent',
    (params) =>
      new Promise((resolve, reject) => {
        const call = params as Deferred['params'];
        saves.push({
          params: call,
          resolve: () => resolve({ scriptId: call.scriptId, savedAt: ++clock, entities: entities([call.content]), reassignedNotes: [] }),
          reject,
        });
      }),
  );
  return { fake, saves };
}

async function settle(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useScriptStore.setState(initialScriptState());
  useScriptStore.setState({ activeScriptId: 'script-a', editorContent: 'opened' });
  useProjectsStore.setState({ privateProjects: [], publicProjects: [] });
});

afterEach(() => {
  resetScriptSaving();
  resetTitlePageSaving();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('content saves', () => {
  it('hands a save the engine kept as a version (built on replaced text) to its follower, not to the stores', async () => {
    const fake = createFakeEngine();
    fake.handle('scripts.saveContent', (params) => {
      const { scriptId } = params as { scriptId: string };
      return Promise.resolve({ scriptId, superseded: true, versionId: 'version-kept' });
    });
    setWorkspaceBridge(fake);
    const superseded = vi.fn();
    const failed = vi.fn();
    setSaveSupersededNotifier(superseded);
    setSaveFailureNotifier(failed);
    useScriptStore.setState({ scenes: [] });
    onEditorContentChange({ scriptId: 'script-a', content: 'typed on the old text' });
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(superseded).toHaveBeenCalledWith({ scriptId: 'script-a', superseded: true, versionId: 'version-kept' });
    expect(failed).not.toHaveBeenCalled();
    expect(useScriptStore.getState().scenes).toEqual([]);
    setSaveSupersededNotifier(() => {});
  });

  it('hands a save whose script another device deleted meanwhile to its follower, with where the text is now', async () => {
    const recovered = {
      scriptId: 'script-copy', fromScriptId: 'script-a', title: 'A (recovered)', projectId: 'project-a', restoredFromTrash: false,
    };
    const fake = createFakeEngine();
    fake.handle('scripts.saveContent', () =>
      Promise.resolve({ scriptId: 'script-copy', savedAt: 1, entities: entities(['INT. KEPT']), reassignedNotes: [], recovered }));
    setWorkspaceBridge(fake);
    const follower = vi.fn();
    const failed = vi.fn();
    setSaveRecoveredNotifier(follower);
    setSaveFailureNotifier(failed);
    onEditorContentChange({ scriptId: 'script-a', content: 'typed while it was deleted' });
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(follower).toHaveBeenCalledWith(recovered);
    expect(failed).not.toHaveBeenCalled();
    setSaveRecoveredNotifier(() => {});
  });

  it('runs one save at a time per script and sends only the newest waiting text next', async () => {
    const { fake, saves } = manualSaveEngine();
    setWorkspaceBridge(fake);
    onEditorContentChange({ scriptId: 'script-a', content: 'one' });
    await settle();
    expect(useScriptStore.getState().saveStatus).toBe('saving');
    onEditorContentChange({ scriptId: 'script-a', content: 'two' });
    onEditorContentChange({ scriptId: 'script-a', content: 'three' });
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(saves.map((save) => save.params.content)).toEqual(['one']);
    saves[0]!.resolve();
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(saves.map((save) => save.params.content)).toEqual(['one', 'three']);
    saves[1]!.resolve();
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(useScriptStore.getState().saveStatus).toBe('saved');
    expect(useScriptStore.getState().scenes.map((scene) => scene.title)).toEqual(['three']);
  });

  it('keeps a failed text, shows the failure once and retries with a growing delay until it is stored', async () => {
    const { fake, saves } = manualSaveEngine();
    setWorkspaceBridge(fake);
    const notified: string[] = [];
    setSaveFailureNotifier((scriptId) => notified.push(scriptId));
    onEditorContentChange({ scriptId: 'script-a', content: 'draft' });
    await settle();
    saves[0]!.reject(new Error('disk full'));
    await settle();
    expect(useScriptStore.getState().saveStatus).toBe('error');
    expect(notified).toEqual(['script-a']);

    await settle(CONFIG.SAVE_RETRY_BASE_DELAY - 1);
    expect(saves).toHaveLength(1);
    await settle(1);
    expect(saves.map((save) => save.params.content)).toEqual(['draft', 'draft']);
    saves[1]!.reject(new Error('disk full'));
    await settle();
    // The second delay is twice the first; the streak is shown once.
    await settle(CONFIG.SAVE_RETRY_BASE_DELAY * 2 - 1);
    expect(saves).toHaveLength(2);
    expect(notified).toHaveLength(1);
    // A new edit does not wait for the retry.
    onEditorContentChange({ scriptId: 'script-a', content: 'draft 2' });
    await settle();
    expect(saves.map((save) => save.params.content)).toEqual(['draft', 'draft', 'draft 2']);
    saves[2]!.resolve();
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(useScriptStore.getState().saveStatus).toBe('saved');
    await settle(CONFIG.SAVE_RETRY_MAX_DELAY);
    expect(saves).toHaveLength(3);
  });

  it('lets a flush before closing wait for the waiting texts of every script', async () => {
    const { fake, saves } = manualSaveEngine();
    setWorkspaceBridge(fake);
    onEditorContentChange({ scriptId: 'script-a', content: 'a' });
    onEditorContentChange({ scriptId: 'script-b', content: 'b' });
    let flushed = false;
    void flushContentSaves().then(() => {
      flushed = true;
    });
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(flushed).toBe(false);
    saves[0]!.resolve();
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(flushed).toBe(false);
    saves[1]!.resolve();
    await settle(CONFIG.SAVE_MIN_VISIBLE_TIME);
    expect(flushed).toBe(true);
  });

  it('keeps an edit made just before a switch with its own script and leaves the new script alone', async () => {
    const { fake, saves } = manualSaveEngine();
    setWorkspaceBridge(fake);
    const { editor } = createEditingTestEditor();
    const storage = registerDocumentStorage(editor, (save) =>
      onEditorContentChange({ scriptId: save.scriptId, content: save.storedDocument }),
    );
    storage.setScript('script-a');
    loadScriptContent(editor, '');
    editor.update(
      () => {
        const selection = $getSelection();
        if ($isRangeSelection(selection)) selection.insertText('typed in A');
      },
      { discrete: true },
    );
    await settle(CONFIG.SAVE_DEBOUNCE_TIME / 2);
    // The switch: the script store moves to B first, then the old editor goes away.
    useScriptStore.setState({ activeScriptId: 'script-b', editorContent: 'content of B' });
    storage.dispose();
    await settle();
    expect(saves).toHaveLength(1);
    expect(saves[0]!.params.scriptId).toBe('script-a');
    expect(saves[0]!.params.content).toContain('typed in A');
    expect(useScriptStore.getState().editorContent).toBe('content of B');
    saves[0]!.resolve();
    await settle(CONFIG.SAVE_DEBOUNCE_TIME * 2);
    expect(saves).toHaveLength(1);
    expect(useScriptStore.getState().scenes).toEqual([]);
  });

  it('ignores derived lists older than those already shown, and keeps the writer\'s colours', () => {
    useScriptStore.setState({ scenes: [{ id: 'scene-x', number: 1, title: 'x', documentOrder: 0, characters: [], color: 'red' }] });
    applySavedEntities({ scriptId: 'script-a', savedAt: 5, entities: entities(['x', 'y']), reassignedNotes: [] });
    applySavedEntities({ scriptId: 'script-a', savedAt: 4, entities: entities(['old']), reassignedNotes: [] });
    expect(useScriptStore.getState().scenes.map((scene) => [scene.title, scene.color])).toEqual([
      ['x', 'red'],
      ['y', undefined],
    ]);
  });
});

describe('title page writes', () => {
  it('writes once per pause, for the script the edits were made in', async () => {
    const fake = createFakeEngine();
    const writes: Array<{ scriptId: string; titlePage: { title: string; author: string } }> = [];
    fake.handle('scripts.saveTitlePage', (params) => {
      writes.push(params as (typeof writes)[number]);
      return {};
    });
    setWorkspaceBridge(fake);
    useScriptStore.setState({ titlePage: defaultTitlePage('Draft') });
    editTitlePageField('author', 'Ann');
    await settle(CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME - 1);
    editTitlePageField('title', 'The Yard');
    await settle(CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME - 1);
    expect(writes).toEqual([]);
    // The writer switches before the pause ends: the write still goes to script A.
    useScriptStore.setState({ activeScriptId: 'script-b', titlePage: defaultTitlePage('B') });
    await settle(1);
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({ scriptId: 'script-a', titlePage: { title: 'The Yard', author: 'Ann' } });
  });

  it('shows a failed write, tells the writer once and retries it with a growing delay until it is stored', async () => {
    const fake = createFakeEngine();
    const attempts: string[] = [];
    let failing = true;
    fake.handle('scripts.saveTitlePage', (params) => {
      attempts.push((params as { scriptId: string }).scriptId);
      if (failing) throw new Error('database is read-only');
      return {};
    });
    setWorkspaceBridge(fake);
    const notified: string[] = [];
    setSaveFailureNotifier((scriptId) => notified.push(scriptId));
    useScriptStore.setState({ titlePage: defaultTitlePage('Draft') });
    editTitlePageField('author', 'Ann');
    expect(useScriptStore.getState().saveStatus).toBe('pending');
    await settle(CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME);
    expect(useScriptStore.getState().saveStatus).toBe('error');
    expect(attempts).toHaveLength(1);
    // The writer moves to another script: the failed page stays with its own, and is retried for it.
    useScriptStore.setState({ activeScriptId: 'script-b', titlePage: defaultTitlePage('B') });
    await settle(CONFIG.SAVE_RETRY_BASE_DELAY);
    expect(attempts).toEqual(['script-a', 'script-a']);
    await settle(CONFIG.SAVE_RETRY_BASE_DELAY);
    expect(attempts).toHaveLength(2);
    expect(notified).toEqual(['script-a']);
    useScriptStore.setState({ activeScriptId: 'script-a' });
    failing = false;
    await settle(CONFIG.SAVE_RETRY_BASE_DELAY);
    expect(attempts).toEqual(['script-a', 'script-a', 'script-a']);
    expect(useScriptStore.getState().saveStatus).toBe('saved');
    await settle(CONFIG.SAVE_RETRY_MAX_DELAY);
    expect(attempts).toHaveLength(3);
  });

  it('keeps a failed write for the next edit', async () => {
    const fake = createFakeEngine();
    const written: string[] = [];
    let fail = true;
    fake.handle('scripts.saveTitlePage', (params) => {
      if (fail) throw new Error('locked');
      written.push((params as { titlePage: { author: string } }).titlePage.author);
      return {};
    });
    setWorkspaceBridge(fake);
    useScriptStore.setState({ titlePage: defaultTitlePage() });
    editTitlePageField('author', 'A');
    await settle(CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME);
    expect(console.error).toHaveBeenCalledWith('[TitlePagePlugin] Failed to save metadata:', expect.any(Error));
    fail = false;
    editTitlePageField('draftDate', 'May');
    await settle(CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME);
    expect(written).toEqual(['A']);
  });
});
