// The version service against a fake engine: a restore hands over the waiting edit and waits for its save before the
// engine is asked, refuses when that save failed, and loads the restored text into the editor; lists announced for
// another script never reach the store.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeEngine, type FakeEngine } from '../engine/fakeEngine';
import type { VersionSummary } from '../engine/api';
import { onEditorContentChange, resetScriptSaving } from './scriptSaving';
import { initialScriptState, useScriptStore } from './ScriptStore';
import { followVersionEvents, restoreVersion } from './versionService';
import { setWorkspaceBridge } from './workspaceEngine';

const version = (id: string, title: string): VersionSummary => ({
  id,
  scriptId: 's1',
  versionNumber: 1,
  title,
  createdAt: 1,
  createdBy: 'u',
  isAutoSave: false,
});

let fake: FakeEngine;

beforeEach(() => {
  fake = createFakeEngine({
    'versions.restore': () => ({
      version: version('v1', 'Draft one'),
      content: '{"root":"old"}',
      cursorPosition: null,
      backup: version('v2', 'Autosave'),
    }),
  });
  setWorkspaceBridge(fake);
  useScriptStore.setState({ ...initialScriptState(), activeScriptId: 's1', editorContent: '{"root":"new"}' });
});

afterEach(() => resetScriptSaving());

describe('restoring a version', () => {
  it('stores the waiting edit first, then restores and hands the old text to the editor', async () => {
    fake.handle('scripts.saveContent', (params) => ({ scriptId: params.scriptId, savedAt: 1, entities: { scenes: [], outlines: [], characters: [], locations: [], props: [] }, reassignedNotes: [] }));
    onEditorContentChange({ scriptId: 's1', content: '{"root":"newest"}' });

    const restored = await restoreVersion('v1');

    expect(restored?.version.title).toBe('Draft one');
    expect(fake.calls.map((call) => call.method)).toEqual(['scripts.saveContent', 'versions.restore']);
    const state = useScriptStore.getState();
    expect(state.importContent).toBe('{"root":"old"}');
    expect(state.scriptVersions.map((entry) => entry.title)).toEqual(['Autosave']);
    expect(state.isRestoringVersion).toBe(false);
  });

  it('does nothing when the waiting edit could not be stored: the restore would drop it', async () => {
    fake.handle('scripts.saveContent', () => {
      throw new Error('disk full');
    });
    onEditorContentChange({ scriptId: 's1', content: '{"root":"newest"}' });

    expect(await restoreVersion('v1')).toBeNull();
    expect(fake.calls.some((call) => call.method === 'versions.restore')).toBe(false);
    expect(useScriptStore.getState().importContent).toBeNull();
  });
});

describe('announced lists', () => {
  it('reach the store only for the active script', () => {
    const stop = followVersionEvents();
    fake.emit('versions.changed', { scriptId: 's2', versions: [version('x', 'Other')] });
    expect(useScriptStore.getState().scriptVersions).toEqual([]);
    fake.emit('versions.changed', { scriptId: 's1', versions: [version('v3', 'Large edit')] });
    expect(useScriptStore.getState().scriptVersions.map((entry) => entry.title)).toEqual(['Large edit']);
    stop();
  });
});
