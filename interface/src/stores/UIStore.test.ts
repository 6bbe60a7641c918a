// The preferences road of the UIStore: when it writes, what it writes, and which load answers it believes.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createUIStore } from './UIStore';
import type { PreferencesGateway, PreferencesRecord } from './preferencesGateway';
import { linkUIStore } from './uiStoreLinks';

/** A gateway whose loads are answered by hand, in any order, and whose writes are recorded. */
function manualGateway() {
  const pending: { userId: string; resolve: (record: PreferencesRecord | null) => void; reject: (e: Error) => void }[] =
    [];
  const writes: PreferencesRecord[] = [];
  const gateway: PreferencesGateway = {
    load: (userId) => new Promise((resolve, reject) => pending.push({ userId, resolve, reject })),
    save: async (record) => {
      writes.push(record);
    },
  };
  return { gateway, pending, writes };
}

async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}

describe('UIStore preferences', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('writes nothing before the first load has finished, then writes the record for that user', async () => {
    const { gateway, pending, writes } = manualGateway();
    const store = createUIStore({ gateway, now: () => 1234 });
    store.getState().setShowMainSidebar(false); // no user yet
    const loading = store.getState().loadPreferencesFromDB('user-abc');
    store.getState().setSceneSidebarWidth(22); // the writer acts while the load runs
    store.getState().updateProjectOrder('private', ['p1']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).toEqual([]);

    pending[0]!.resolve(null);
    await loading;
    await settle();
    expect(store.getState().preferencesLoaded).toBe(true);
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({
      id: 'prefs-user-abc',
      userId: 'user-abc',
      showMainSidebar: false,
      sceneSidebarWidth: 22,
      privateSectionOpen: true,
      openProjectIds: [],
      uiOrder: JSON.stringify({ privateProjects: ['p1'], publicProjects: [], scripts: {} }),
      localModifiedAt: 1234,
      syncStatus: 'pending',
    });
    expect(writes[0]).toHaveProperty('activeScriptId', '');
  });

  it('drops a load answer that arrives after the user changed, and keeps what the writer changed during a load', async () => {
    const { gateway, pending, writes } = manualGateway();
    const store = createUIStore({ gateway });
    const first = store.getState().loadPreferencesFromDB('user-a');
    const second = store.getState().loadPreferencesFromDB('user-b');
    store.getState().setShowSceneSidebar(false);

    pending[1]!.resolve({ id: 'prefs-user-b', userId: 'user-b', showSceneSidebar: true, mainSidebarWidth: 17 });
    await second;
    pending[0]!.resolve({ id: 'prefs-user-a', userId: 'user-a', mainSidebarWidth: 9, showMainSidebar: false });
    await first;
    await settle();

    const state = store.getState();
    expect(state.currentUserId).toBe('user-b');
    expect(state.mainSidebarWidth).toBe(17); // from b's record, a's late answer is ignored
    expect(state.showMainSidebar).toBe(true);
    expect(state.showSceneSidebar).toBe(false); // the writer's change beats the stored value
    expect(writes.map((record) => record.id)).toEqual(['prefs-user-b']);
    expect(store.actions.recent).toContain('loadPreferencesFromDB/complete');
  });

  it('reads missing and zero values as their defaults', async () => {
    const { gateway, pending } = manualGateway();
    const store = createUIStore({ gateway });
    const handed: (string | null)[] = [];
    const unlink = linkUIStore({ preferencesLoaded: (_user, shortcuts) => handed.push(shortcuts) });
    const loading = store.getState().loadPreferencesFromDB('user-a');
    pending[0]!.resolve({
      mainSidebarWidth: 0,
      editorFontSize: 0,
      openScriptIds: ['s1', 7],
      activeScriptId: 'script-1',
      keyboardShortcuts: '{"toggleFocusMode":"Mod+Shift+F"}',
    });
    await loading;
    unlink();
    const state = store.getState();
    expect(state).toMatchObject({
      mainSidebarWidth: 13,
      sceneSidebarWidth: 20,
      editorFontSize: 16,
      lockScriptToolbar: true,
      focusModeEnabled: false,
      openScripts: ['s1'],
      lastActiveScriptId: 'script-1',
    });
    expect(handed).toEqual(['{"toggleFocusMode":"Mod+Shift+F"}']);
  });

  it('gives five quick reorderings one write, 300 ms after the last', async () => {
    const { gateway, pending, writes } = manualGateway();
    const store = createUIStore({ gateway });
    const loading = store.getState().loadPreferencesFromDB('user-a');
    pending[0]!.resolve(null);
    await loading;
    for (let index = 0; index < 5; index += 1) {
      store.getState().updateScriptOrder('p1', [`s${index}`, 'sx']);
      await vi.advanceTimersByTimeAsync(50);
    }
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(299);
    expect(writes).toHaveLength(1);
    expect(JSON.parse(writes[0]!.uiOrder as string).scripts).toEqual({ p1: ['s4', 'sx'] });
  });

  it('keeps a failed load from ever writing, and logs it', async () => {
    const { gateway, pending, writes } = manualGateway();
    const store = createUIStore({ gateway });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const loading = store.getState().loadPreferencesFromDB('user-a');
    pending[0]!.reject(new Error('disk I/O error'));
    await loading;
    store.getState().setShowMainSidebar(false);
    await settle();
    expect(store.getState()).toMatchObject({ preferencesLoaded: false, preferencesLoadFailed: true });
    expect(writes).toEqual([]);
    expect(errors).toHaveBeenCalledWith('Error loading preferences:', expect.any(Error));
    errors.mockRestore();
  });
});

describe('UIStore layout actions', () => {
  it('leaves no script active when leaving the script view, and closes the drawers', () => {
    const store = createUIStore({ gateway: manualGateway().gateway });
    const cleared: string[] = [];
    const unlink = linkUIStore({
      clearActiveScript: () => cleared.push('script'),
      clearActiveItem: () => cleared.push('item'),
    });
    store.getState().setMobileMainSidebarOpen(true);
    store.getState().navigateTo('script'); // already there: nothing
    store.getState().navigateTo('settings');
    store.getState().navigateToScript();
    unlink();
    expect(cleared).toEqual(['script', 'item']);
    expect(store.getState()).toMatchObject({ currentView: 'script', mobileMainSidebarOpen: false });
    expect(store.actions.recent).toEqual(['setMobileMainSidebarOpen', 'navigateTo/settings', 'navigateToScript']);
  });

  it('keeps the script closed by leaving the script view as the one to reopen at the next start', () => {
    const store = createUIStore({ gateway: manualGateway().gateway });
    let active: string | null = 'script-7';
    const unlink = linkUIStore({
      activeScriptId: () => active,
      clearActiveScript: () => {
        active = null;
      },
      clearActiveItem: () => undefined,
    });
    store.getState().navigateTo('settings');
    unlink();
    expect(active).toBeNull();
    expect(store.getState().lastActiveScriptId).toBe('script-7');
  });
});
