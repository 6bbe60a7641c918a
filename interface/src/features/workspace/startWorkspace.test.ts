// The start of the workspace against a fake engine: the first start creates and opens the sample project once even
// when the root starts twice, a later start reopens the last script or forgets one that is gone, and activation
// handles missing, unreadable and superseded scripts.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeEngine, type FakeEngine } from '../../engine/fakeEngine';
import type { LoadedScript, ProjectTree } from '../../engine/api';

const bridge: { current: FakeEngine | null } = { current: null };
vi.mock('../../engine/engineBridge', async (original) => ({
  ...(await original<typeof import('../../engine/engineBridge')>()),
  engine: () => bridge.current,
}));

function loaded(id: string, overrides: Partial<LoadedScript> = {}): LoadedScript {
  return {
    script: { id, title: `Title of ${id}`, projectId: 'project-1', syncStatus: 'synced', localModifiedAt: 1 },
    content: '',
    documentStatus: 'ok',
    cursorPosition: null,
    titlePage: { title: 'T', author: '', writtenBy: '', basedOn: '', draftDate: '', copyright: '', contactInfo: '' },
    hasTitlePageRecord: false,
    scenes: [],
    outlines: [],
    characters: [],
    locations: [],
    props: [],
    notes: [],
    ...overrides,
  };
}

function treeWith(scriptIds: string[]): ProjectTree {
  const scripts = scriptIds.map((id) => ({
    id,
    title: `Title of ${id}`,
    isFavorite: false,
    projectId: 'project-1',
    scenes: [],
    characters: [],
    locations: [],
    props: [],
  }));
  return { privateProjects: [{ id: 'project-1', name: 'P', isPrivate: true, scripts }], publicProjects: [] };
}

/** An engine holding one user's data: a tree (empty until the sample exists) and stored preferences. */
function workspaceEngine(options: { scripts: string[]; lastActive?: string }) {
  const fake = createFakeEngine();
  let scripts = options.scripts;
  let samples = 0;
  fake.handle('identity.anonymousUserId', () => ({ userId: 'user-1' }));
  fake.handle('store.open', () => ({ file: 'x' }));
  fake.handle('projects.loadTree', () => (scripts.length === 0 ? { privateProjects: [], publicProjects: [] } : treeWith(scripts)));
  fake.handle('workspace.ensureSampleProject', () => {
    // Atomic in the engine: only the first call of a user without projects creates it.
    if (scripts.length > 0) return { created: false, projectId: null, scriptId: null };
    samples += 1;
    scripts = ['script-sample'];
    return { created: true, projectId: 'project-1', scriptId: 'script-sample' };
  });
  fake.handle('userPreferences.load', () =>
    options.lastActive === undefined ? null : { id: 'prefs-user-1', userId: 'user-1', activeScriptId: options.lastActive },
  );
  fake.handle('userPreferences.save', () => ({}));
  fake.handle('projects.loadTrashed', () => []);
  fake.handle('scripts.loadTrashed', () => []);
  fake.handle('scripts.load', (params) => (scripts.includes(params.id as string) ? loaded(params.id as string) : null));
  return { fake, samples: () => samples };
}

async function freshModules() {
  vi.resetModules();
  const start = await import('./startWorkspace');
  const ui = await import('../../stores/UIStore');
  const script = await import('../../stores/ScriptStore');
  const projects = await import('../../stores/ProjectsStore');
  const activation = await import('../../stores/scriptActivation');
  const workspace = await import('../../stores/workspaceEngine');
  workspace.setWorkspaceBridge(bridge.current!);
  return { start, ui, script, projects, activation };
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('starting the workspace', () => {
  it('creates the sample project once on a first start, even when the root starts twice, and opens it', async () => {
    const engine = workspaceEngine({ scripts: [] });
    bridge.current = engine.fake;
    const { start, ui, script } = await freshModules();
    await Promise.all([start.startWorkspace(), start.startWorkspace()]);
    expect(engine.samples()).toBe(1);
    expect(engine.fake.calls.filter((call) => call.method === 'workspace.ensureSampleProject')).toHaveLength(1);
    // The anonymous id came before any load.
    const firstLoad = engine.fake.calls.findIndex((call) => call.method === 'projects.loadTree');
    const identity = engine.fake.calls.findIndex((call) => call.method === 'identity.anonymousUserId');
    expect(identity).toBeLessThan(firstLoad);
    expect(script.useScriptStore.getState().activeScriptId).toBe('script-sample');
    expect(ui.useUIStore.getState().openProjects).toContain('project-1');
  });

  it.each([
    ['reopens the last active script', ['script-1', 'script-2'], 'script-2', 'script-2', 'script-2'],
    ['forgets a last script that is gone and opens none', ['script-1'], 'script-9', null, null],
  ])('%s', async (_case, scripts, lastActive, expectedActive, expectedRemembered) => {
    const engine = workspaceEngine({ scripts, lastActive });
    bridge.current = engine.fake;
    const { start, ui, script } = await freshModules();
    await start.startWorkspace();
    expect(engine.samples()).toBe(0);
    expect(script.useScriptStore.getState().activeScriptId).toBe(expectedActive);
    expect(ui.useUIStore.getState().lastActiveScriptId).toBe(expectedRemembered);
  });
});

describe('activating a script', () => {
  it('fails with "Script not found" for an id outside the tree, leaving the active script alone', async () => {
    bridge.current = workspaceEngine({ scripts: ['script-1'] }).fake;
    const { script, projects, activation } = await freshModules();
    await projects.useProjectsStore.getState().loadProjectsFromDB('user-1');
    await activation.loadAndActivateScript('script-1');
    const result = await activation.loadAndActivateScript('script-404');
    expect(result).toMatchObject({ success: false, error: new Error('Script not found') });
    expect(script.useScriptStore.getState().activeScriptId).toBe('script-1');
    expect(script.useScriptStore.getState().isLoadingScript).toBe(false);
  });

  it('opens an unreadable stored document read-only with its reason', async () => {
    const engine = workspaceEngine({ scripts: ['script-1'] });
    engine.fake.handle('scripts.load', () => loaded('script-1', { documentStatus: 'unreadable', documentError: 'bad JSON' }));
    bridge.current = engine.fake;
    const { script, projects, activation } = await freshModules();
    await projects.useProjectsStore.getState().loadProjectsFromDB('user-1');
    expect((await activation.loadAndActivateScript('script-1')).success).toBe(true);
    expect(script.useScriptStore.getState().unreadableDocumentError).toBe('bad JSON');
  });

  it('lets the script asked for last win when activations overlap', async () => {
    const engine = workspaceEngine({ scripts: ['script-1', 'script-2'] });
    const answers: Array<() => void> = [];
    engine.fake.handle('scripts.load', (params) => new Promise((resolve) => answers.push(() => resolve(loaded(params.id as string)))));
    bridge.current = engine.fake;
    const { script, projects, activation } = await freshModules();
    await projects.useProjectsStore.getState().loadProjectsFromDB('user-1');
    const token = { current: 'script-1' };
    const first = activation.loadAndActivateScript('script-1', token);
    token.current = 'script-2';
    const second = activation.loadAndActivateScript('script-2', token);
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]!();
    await second;
    answers[0]!();
    expect(await first).toEqual({ success: false, cancelled: true });
    expect(script.useScriptStore.getState().activeScriptId).toBe('script-2');
  });
});
