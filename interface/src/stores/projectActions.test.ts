// The project and trash stores against a fake engine: the store changes only after the engine has stored the change,
// a failure leaves it as it was, favourite toggles run one at a time, a trash preview answers only the last click,
// and an "Empty Trash" that fails reads the trash again.
import { beforeEach, describe, expect, it } from 'vitest';
import { createFakeEngine, type FakeEngine } from '../engine/fakeEngine';
import { setProjectLayoutHooks, useProjectsStore, type ProjectLayoutHooks } from './ProjectsStore';
import type { ProjectEntry } from './projectTreeTypes';
import { setTrashHooks, useTrashStore } from './TrashStore';
import { setWorkspaceBridge } from './workspaceEngine';

const script = (id: string, projectId: string, isFavorite = false) => ({
  id,
  title: id,
  projectId,
  isFavorite,
  scenes: [],
  characters: [],
  locations: [],
  props: [],
});

function tree(): ProjectEntry[] {
  return [
    { id: 'a', name: 'A', isPrivate: true, scripts: [script('s1', 'a'), script('s2', 'a')] },
    { id: 'b', name: 'B', isPrivate: true, scripts: [] },
  ];
}

let engine: FakeEngine;
let orders: string[];

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  engine = createFakeEngine();
  setWorkspaceBridge(engine);
  orders = [];
  const hooks: ProjectLayoutHooks = {
    isProjectOpen: () => true,
    toggleProject: () => undefined,
    addProjectToOrder: () => undefined,
    addScriptToOrder: () => undefined,
    activateScript: async () => undefined,
    collapseNodes: () => undefined,
    updateProjectOrder: (section, ids) => orders.push(`${section}:${ids.join(',')}`),
    updateScriptOrder: (projectId, ids) => orders.push(`${projectId}:${ids.join(',')}`),
    moveScriptOrders: (from, fromIds, to, toIds) => orders.push(`${from}:${fromIds.join(',')}|${to}:${toIds.join(',')}`),
    removeScriptFromOrder: () => undefined,
    forgetLastActiveScript: () => undefined,
    flushOrder: async () => undefined,
    activeScriptId: () => null,
    clearActiveScript: () => undefined,
    setActiveScriptTitle: () => undefined,
    currentUserId: () => 'u1',
    reloadTrash: async () => undefined,
  };
  setProjectLayoutHooks(hooks);
  setTrashHooks({ currentUserId: () => 'u1', activeScriptId: () => null, clearActiveScript: () => undefined, reloadProjects: async () => undefined });
  useProjectsStore.setState({ privateProjects: tree(), publicProjects: [], activeItemId: null });
  useTrashStore.setState({ trashedProjects: [], trashedScripts: [], selectedTrashItemId: null, trashedScriptContent: null });
});

const scriptsOf = (projectId: string) =>
  useProjectsStore.getState().getAllProjects().find((project) => project.id === projectId)!.scripts.map((entry) => entry.id);

describe('moving a script to another project', () => {
  it('shows the move only once the record is stored, and stores both orders', async () => {
    const save = deferred<unknown>();
    engine.handle('scripts.save', () => save.promise);
    const moving = useProjectsStore.getState().moveScriptBetweenProjects('s1', 'a', 'b', 0);
    await Promise.resolve();
    expect(scriptsOf('a')).toEqual(['s1', 's2']);
    save.resolve({ id: 's1', projectId: 'b' });
    await moving;
    expect(scriptsOf('a')).toEqual(['s2']);
    expect(scriptsOf('b')).toEqual(['s1']);
    expect(useProjectsStore.getState().findScript('s1')?.script.projectId).toBe('b');
    expect(orders).toEqual(['a:s2|b:s1']);
  });

  it('leaves the tree and the orders as they were when the save fails', async () => {
    engine.handle('scripts.save', () => {
      throw new Error('disk full');
    });
    await expect(useProjectsStore.getState().moveScriptBetweenProjects('s1', 'a', 'b', 0)).rejects.toThrow('disk full');
    expect(scriptsOf('a')).toEqual(['s1', 's2']);
    expect(orders).toEqual([]);
  });
});

describe('favourites', () => {
  it('runs quick toggles one after another, each on the state the one before left', async () => {
    const written: boolean[] = [];
    const first = deferred<boolean>();
    engine.handle('scripts.toggleFavorite', (params) => {
      written.push(params.isFavorite as boolean);
      return written.length === 1 ? first.promise : true;
    });
    const toggles = [useProjectsStore.getState().toggleScriptFavorite('s1', 'a'), useProjectsStore.getState().toggleScriptFavorite('s1', 'a')];
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(written).toEqual([true]);
    first.resolve(true);
    await Promise.all(toggles);
    expect(written).toEqual([true, false]);
    expect(useProjectsStore.getState().findScript('s1')?.script.isFavorite).toBe(false);
  });

  it('keeps the star as it was when the engine refuses', async () => {
    engine.handle('scripts.toggleFavorite', () => false);
    await expect(useProjectsStore.getState().toggleScriptFavorite('s1', 'a')).rejects.toThrow('Failed to update favorite status');
    expect(useProjectsStore.getState().getFavoriteScripts()).toEqual([]);
  });
});

describe('deleting a project', () => {
  it.each([
    ['with scripts, it goes to the trash', [{ id: 's1' }], 'projects.softDelete', true],
    ['without any, it is deleted for good', [], 'projects.deleteForever', false],
  ])('%s', async (_, scripts, method, movedToTrash) => {
    engine.handle('scripts.listAll', () => scripts);
    engine.handle('projects.softDelete', () => true);
    engine.handle('projects.deleteForever', () => true);
    await expect(useProjectsStore.getState().deleteProject('a', true)).resolves.toEqual({ movedToTrash });
    expect(engine.calls.map((entry) => entry.method)).toContain(method);
    expect(useProjectsStore.getState().privateProjects.map((project) => project.id)).toEqual(['b']);
  });

  it('keeps the project in the tree when the engine refuses', async () => {
    engine.handle('scripts.listAll', () => [{ id: 's1' }]);
    engine.handle('projects.softDelete', () => false);
    await expect(useProjectsStore.getState().deleteProject('a', true)).rejects.toThrow('Failed to soft delete project');
    expect(useProjectsStore.getState().privateProjects.map((project) => project.id)).toEqual(['a', 'b']);
  });
});

describe('the trash', () => {
  it('shows the preview of the last selected script only', async () => {
    const slow = deferred<unknown>();
    engine.handle('scripts.loadTrashedScript', (params) =>
      params.id === 'old' ? slow.promise : { id: 'new', title: 'New', projectId: 'a', content: '{"root":{}}' },
    );
    const trash = useTrashStore.getState();
    trash.setSelectedTrashItem('old', 'script');
    const first = trash.loadTrashedScriptContent('old');
    trash.setSelectedTrashItem('new', 'script');
    await trash.loadTrashedScriptContent('new');
    slow.resolve({ id: 'old', title: 'Old', projectId: 'a', content: 'stale' });
    await first;
    expect(useTrashStore.getState().trashedScriptTitle).toBe('New');
    expect(useTrashStore.getState().isLoadingTrashedContent).toBe(false);
  });

  it('restoring the last script of a trashed project drops the project from the trash', async () => {
    engine.handle('scripts.restore', () => ({ success: true, restoredProjectId: 'p' }));
    useTrashStore.setState({
      trashedProjects: [
        { id: 'p', name: 'P', isPrivate: true, deletedAt: 5, scripts: [{ id: 'x', title: 'X', projectId: 'p', deletedAt: 5 }] },
        { id: 'q', name: 'Q', isPrivate: true, deletedAt: 6, scripts: [] },
      ],
      selectedTrashItemId: 'x',
    });
    await expect(useTrashStore.getState().restoreScript('x')).resolves.toBe(true);
    expect(useTrashStore.getState().trashedProjects.map((project) => project.id)).toEqual(['q']);
    expect(useTrashStore.getState().selectedTrashItemId).toBeNull();
  });

  it('empties in one call, and reads the trash again when that fails', async () => {
    useTrashStore.setState({
      trashedProjects: [{ id: 'p', name: 'P', isPrivate: true, deletedAt: 1, scripts: [] }],
      trashedScripts: [{ id: 'x', title: 'X', projectId: 'a', projectName: 'A', deletedAt: 2 }],
    });
    engine.handle('projects.emptyTrash', () => {
      throw new Error('locked');
    });
    engine.handle('projects.loadTrash', () => ({ trashedProjects: [], trashedScripts: [{ id: 'y', title: 'Y', projectId: 'a', projectName: 'A', deletedAt: 3 }] }));
    await expect(useTrashStore.getState().emptyTrash()).resolves.toBe(false);
    expect(engine.calls.find((entry) => entry.method === 'projects.emptyTrash')?.params).toEqual({ projectIds: ['p'], scriptIds: ['x'] });
    expect(useTrashStore.getState().trashedScripts.map((entry) => entry.id)).toEqual(['y']);

    engine.handle('projects.emptyTrash', () => ({ projects: 0, scripts: 1 }));
    await expect(useTrashStore.getState().emptyTrash()).resolves.toBe(true);
    expect(useTrashStore.getState().trashedScripts).toEqual([]);
    expect(engine.calls.filter((entry) => entry.method === 'projects.emptyTrash')).toHaveLength(2);
  });
});
