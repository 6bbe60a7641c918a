// The project tree the main sidebar shows: private and public projects with their scripts' entries (and the derived
// records the sidebar lists), the highlighted item, and the loading flag. The tree is read from the engine in one
// call. Every change goes through the engine first and patches the store only once the engine has stored it, so the
// sidebar never shows a change that was not stored; a failed call leaves the store as it was and rejects.
import { create } from 'zustand';
import { createActionLog, labelledSetter } from './actionLabels';
import { generateId } from './generateId';
import type { DerivedEntities, ProjectEntry, ScriptEntry } from './projectTreeTypes';
import { workspaceApi } from './workspaceEngine';

export interface ProjectsState {
  privateProjects: ProjectEntry[];
  publicProjects: ProjectEntry[];
  activeItemId: string | null;
  isLoadingProjects: boolean;
}

/** What the projects store needs from the layout store, handed in by the workspace (keeps stores independent). */
export interface ProjectLayoutHooks {
  isProjectOpen(projectId: string): boolean;
  toggleProject(projectId: string): void;
  addProjectToOrder(section: 'private' | 'public', projectId: string): void;
  addScriptToOrder(projectId: string, scriptId: string): void;
  /** Activates a script (the script store's activation); resolves when it has finished. */
  activateScript(scriptId: string): Promise<unknown>;
  /** Closes the nodes of projects and scripts that leave the tree. */
  collapseNodes(projectIds: string[], scriptIds: string[]): void;
  updateProjectOrder(section: 'private' | 'public', ids: string[]): void;
  updateScriptOrder(projectId: string, ids: string[]): void;
  moveScriptOrders(fromProjectId: string, fromIds: string[], toProjectId: string, toIds: string[]): void;
  removeScriptFromOrder(projectId: string, scriptId: string): void;
  /** Forgets the script as the one to reopen at the next start when it is that one (and saves the preferences). */
  forgetLastActiveScript(scriptId: string): void;
  /** Writes a pending delayed order at once: the tree read orders by the stored order. */
  flushOrder(): Promise<void>;
  activeScriptId(): string | null;
  /** Closes the open script (no script active, the editor empty). */
  clearActiveScript(): void;
  setActiveScriptTitle(title: string): void;
  currentUserId(): string | null;
  reloadTrash(userId: string): Promise<void>;
}

export interface ProjectsActions {
  setPrivateProjects(projects: ProjectEntry[]): void;
  setPublicProjects(projects: ProjectEntry[]): void;
  setActiveItemId(id: string | null): void;
  addProject(entry: ProjectEntry, isPrivate: boolean): void;
  removeProject(id: string, isPrivate: boolean): void;
  updateProject(id: string, changes: Partial<ProjectEntry>, isPrivate: boolean): void;
  getAllProjects(): ProjectEntry[];
  findScript(scriptId: string): { project: ProjectEntry; script: ScriptEntry } | null;
  loadProjectsFromDB(userId: string): Promise<void>;
  createProject(name: string, isPrivate: boolean, userId: string): Promise<string>;
  createScript(title: string, projectId: string): Promise<string>;
  /** Moves the project to the trash when it has any script (trashed ones included), else deletes it for good. */
  deleteProject(id: string, isPrivate: boolean): Promise<{ movedToTrash: boolean }>;
  deleteScript(scriptId: string, projectId: string): Promise<void>;
  /** Saves the new name with the given user as the project's owner. */
  renameProject(id: string, name: string, isPrivate: boolean, userId: string): Promise<void>;
  renameScript(id: string, title: string, projectId: string): Promise<void>;
  /** Toggles run one at a time, each on the state the one before it left. */
  toggleScriptFavorite(scriptId: string, projectId: string): Promise<void>;
  getFavoriteScripts(): ScriptEntry[];
  reorderProject(id: string, newIndex: number, isPrivate: boolean): void;
  reorderScript(scriptId: string, projectId: string, newIndex: number): void;
  moveScriptBetweenProjects(scriptId: string, fromProjectId: string, toProjectId: string, index: number): Promise<void>;
  /** Replaces a script entry's derived lists after a save. */
  updateScriptEntities(scriptId: string, entities: DerivedEntities): void;
}

export type ProjectsStoreState = ProjectsState & ProjectsActions;

export const projectsActionLog = createActionLog();

let layoutHooks: ProjectLayoutHooks | null = null;

export function setProjectLayoutHooks(hooks: ProjectLayoutHooks): void {
  layoutHooks = hooks;
}

// Each load gets a number; an answer of an older load (a user change came in between) is dropped.
let loadGeneration = 0;

function sectionKey(isPrivate: boolean): 'privateProjects' | 'publicProjects' {
  return isPrivate ? 'privateProjects' : 'publicProjects';
}

function moved<T>(list: T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item!);
  return next;
}

function mapProject(
  projects: ProjectEntry[],
  projectId: string,
  change: (project: ProjectEntry) => ProjectEntry,
): ProjectEntry[] {
  return projects.some((project) => project.id === projectId)
    ? projects.map((project) => (project.id === projectId ? change(project) : project))
    : projects;
}

// Favourite toggles wait for the one before them: two quick clicks write true then false, never true twice.
let favouriteQueue: Promise<unknown> = Promise.resolve();

function mapScripts(projects: ProjectEntry[], scriptId: string, change: (script: ScriptEntry) => ScriptEntry): ProjectEntry[] {
  let changed = false;
  const next = projects.map((project) => {
    if (!project.scripts.some((script) => script.id === scriptId)) return project;
    changed = true;
    return { ...project, scripts: project.scripts.map((script) => (script.id === scriptId ? change(script) : script)) };
  });
  return changed ? next : projects;
}

export const useProjectsStore = create<ProjectsStoreState>()((setState, get) => {
  const set = labelledSetter<ProjectsStoreState>(setState, projectsActionLog);

  /** Applies a change to one project in whichever section holds it. */
  const patchProject = (label: string, projectId: string, change: (project: ProjectEntry) => ProjectEntry) =>
    set(label, (state) => ({
      privateProjects: mapProject(state.privateProjects, projectId, change),
      publicProjects: mapProject(state.publicProjects, projectId, change),
    }));

  const findProject = (projectId: string) => get().getAllProjects().find((entry) => entry.id === projectId);

  /** The highlighted item or the open script is among the ids: neither stays. */
  const releaseActive = (label: string, ids: string[]) => {
    if (get().activeItemId !== null && ids.includes(get().activeItemId!)) set(label, { activeItemId: null });
    const open = layoutHooks?.activeScriptId() ?? null;
    if (open !== null && ids.includes(open)) layoutHooks?.clearActiveScript();
  };

  return {
    privateProjects: [],
    publicProjects: [],
    activeItemId: null,
    isLoadingProjects: false,
    setPrivateProjects: (privateProjects) => set('setPrivateProjects', { privateProjects }),
    setPublicProjects: (publicProjects) => set('setPublicProjects', { publicProjects }),
    setActiveItemId: (activeItemId) => set('setActiveItemId', { activeItemId }),
    addProject: (entry, isPrivate) =>
      set('addProject', (state) => ({ [sectionKey(isPrivate)]: [...state[sectionKey(isPrivate)], entry] })),
    removeProject: (id, isPrivate) =>
      set('removeProject', (state) => ({
        [sectionKey(isPrivate)]: state[sectionKey(isPrivate)].filter((project) => project.id !== id),
      })),
    updateProject: (id, changes, isPrivate) =>
      set('updateProject', (state) => ({
        [sectionKey(isPrivate)]: state[sectionKey(isPrivate)].map((project) =>
          project.id === id ? { ...project, ...changes } : project,
        ),
      })),
    getAllProjects: () => [...get().privateProjects, ...get().publicProjects],
    findScript: (scriptId) => {
      for (const project of get().getAllProjects()) {
        const script = project.scripts.find((entry) => entry.id === scriptId);
        if (script !== undefined) return { project, script };
      }
      return null;
    },
    loadProjectsFromDB: async (userId) => {
      const generation = ++loadGeneration;
      set('loadProjectsFromDB/start', { isLoadingProjects: true });
      try {
        await layoutHooks?.flushOrder();
        const tree = await workspaceApi().projects.loadTree({ userId });
        if (generation !== loadGeneration) return;
        set('loadProjectsFromDB/complete', {
          privateProjects: tree.privateProjects,
          publicProjects: tree.publicProjects,
          isLoadingProjects: false,
        });
      } catch (error) {
        console.error('Error loading projects from database:', error);
        if (generation === loadGeneration) set('loadProjectsFromDB/error', { isLoadingProjects: false });
      }
    },
    createProject: async (name, isPrivate, userId) => {
      const id = generateId('project');
      await workspaceApi().projects.save({ fields: { id, name, isPrivate, userId } });
      get().addProject({ id, name, isPrivate, scripts: [] }, isPrivate);
      layoutHooks?.addProjectToOrder(isPrivate ? 'private' : 'public', id);
      return id;
    },
    createScript: async (title, projectId) => {
      const project = get().getAllProjects().find((entry) => entry.id === projectId);
      if (project === undefined) throw new Error('Project not found');
      const id = generateId('script');
      await workspaceApi().scripts.save({ fields: { id, title, projectId } });
      const entry: ScriptEntry = {
        id,
        title,
        projectId,
        isFavorite: false,
        scenes: [],
        characters: [],
        locations: [],
        props: [],
      };
      set('createScript', (state) => ({
        privateProjects: state.privateProjects.map((item) =>
          item.id === projectId ? { ...item, scripts: [...item.scripts, entry] } : item,
        ),
        publicProjects: state.publicProjects.map((item) =>
          item.id === projectId ? { ...item, scripts: [...item.scripts, entry] } : item,
        ),
      }));
      if (layoutHooks !== null) {
        if (!layoutHooks.isProjectOpen(projectId)) layoutHooks.toggleProject(projectId);
        layoutHooks.addScriptToOrder(projectId, id);
        await layoutHooks.activateScript(id);
      }
      return id;
    },
    deleteProject: async (id, isPrivate) => {
      try {
        const api = workspaceApi();
        const scripts = await api.scripts.listAll({ projectId: id });
        const movedToTrash = scripts.length > 0;
        if (movedToTrash) {
          if (!(await api.projects.softDelete({ id }))) throw new Error('Failed to soft delete project');
        } else if (!(await api.projects.deleteForever({ id }))) {
          throw new Error('Failed to permanently delete project');
        }
        const entry = get()[sectionKey(isPrivate)].find((project) => project.id === id);
        get().removeProject(id, isPrivate);
        const scriptIds = [...new Set([...(entry?.scripts ?? []).map((script) => script.id), ...scripts.map((s) => s.id)])];
        releaseActive('deleteProject/clearActive', [id, ...scriptIds]);
        layoutHooks?.collapseNodes([id], scriptIds);
        const userId = layoutHooks?.currentUserId() ?? null;
        if (movedToTrash && userId !== null) await layoutHooks?.reloadTrash(userId);
        return { movedToTrash };
      } catch (error) {
        console.error('Error deleting project:', error);
        throw error;
      }
    },
    deleteScript: async (scriptId, projectId) => {
      try {
        if (!(await workspaceApi().scripts.trash({ id: scriptId }))) throw new Error('Failed to soft delete script');
        patchProject('deleteScript', projectId, (project) => ({
          ...project,
          scripts: project.scripts.filter((script) => script.id !== scriptId),
        }));
        releaseActive('deleteScript/clearActive', [scriptId]);
        layoutHooks?.collapseNodes([], [scriptId]);
        layoutHooks?.removeScriptFromOrder(projectId, scriptId);
        layoutHooks?.forgetLastActiveScript(scriptId);
        const userId = layoutHooks?.currentUserId() ?? null;
        if (userId !== null) await layoutHooks?.reloadTrash(userId);
      } catch (error) {
        console.error('Error deleting script:', error);
        throw error;
      }
    },
    renameProject: async (id, name, isPrivate, userId) => {
      try {
        await workspaceApi().projects.save({ fields: { id, name, isPrivate, userId } });
        get().updateProject(id, { name }, isPrivate);
      } catch (error) {
        console.error('Error renaming project:', error);
        throw error;
      }
    },
    renameScript: async (id, title, projectId) => {
      try {
        await workspaceApi().scripts.save({ fields: { id, title, projectId } });
        patchProject('renameScript', projectId, (project) => ({
          ...project,
          scripts: project.scripts.map((script) => (script.id === id ? { ...script, title } : script)),
        }));
        if (layoutHooks?.activeScriptId() === id) layoutHooks.setActiveScriptTitle(title);
      } catch (error) {
        console.error('Error renaming script:', error);
        throw error;
      }
    },
    toggleScriptFavorite: (scriptId, projectId) => {
      const run = async () => {
        try {
          const script = findProject(projectId)?.scripts.find((entry) => entry.id === scriptId);
          if (script === undefined) throw new Error('Script not found');
          const isFavorite = !script.isFavorite;
          if (!(await workspaceApi().scripts.toggleFavorite({ id: scriptId, isFavorite }))) {
            throw new Error('Failed to update favorite status');
          }
          patchProject('toggleScriptFavorite', projectId, (project) => ({
            ...project,
            scripts: project.scripts.map((entry) => (entry.id === scriptId ? { ...entry, isFavorite } : entry)),
          }));
        } catch (error) {
          console.error('Error toggling script favorite:', error);
          throw error;
        }
      };
      const next = favouriteQueue.then(run, run);
      favouriteQueue = next.catch(() => undefined);
      return next;
    },
    getFavoriteScripts: () =>
      get()
        .getAllProjects()
        .flatMap((project) => project.scripts.filter((script) => script.isFavorite)),
    reorderProject: (id, newIndex, isPrivate) => {
      const section = get()[sectionKey(isPrivate)];
      const from = section.findIndex((project) => project.id === id);
      if (from < 0 || from === newIndex || newIndex < 0 || newIndex >= section.length) return;
      const next = moved(section, from, newIndex);
      set('reorderProject', { [sectionKey(isPrivate)]: next });
      layoutHooks?.updateProjectOrder(isPrivate ? 'private' : 'public', next.map((project) => project.id));
    },
    reorderScript: (scriptId, projectId, newIndex) => {
      const project = findProject(projectId);
      const from = project?.scripts.findIndex((script) => script.id === scriptId) ?? -1;
      if (project === undefined || from < 0 || from === newIndex || newIndex < 0 || newIndex >= project.scripts.length) {
        return;
      }
      const scripts = moved(project.scripts, from, newIndex);
      patchProject('reorderScript', projectId, (entry) => ({ ...entry, scripts }));
      layoutHooks?.updateScriptOrder(projectId, scripts.map((script) => script.id));
    },
    moveScriptBetweenProjects: async (scriptId, fromProjectId, toProjectId, index) => {
      const from = findProject(fromProjectId);
      const to = findProject(toProjectId);
      const script = from?.scripts.find((entry) => entry.id === scriptId);
      if (from === undefined || to === undefined || script === undefined || fromProjectId === toProjectId) return;
      // Stored first: the tree shows the script in its new project only once its record says so.
      await workspaceApi().scripts.save({ fields: { id: scriptId, projectId: toProjectId } });
      const fromNow = findProject(fromProjectId)?.scripts.filter((entry) => entry.id !== scriptId) ?? [];
      const toNow = [...(findProject(toProjectId)?.scripts ?? [])];
      toNow.splice(Math.max(0, Math.min(index, toNow.length)), 0, { ...script, projectId: toProjectId });
      set('moveScriptBetweenProjects', (state) => {
        const apply = (projects: ProjectEntry[]) =>
          mapProject(mapProject(projects, fromProjectId, (p) => ({ ...p, scripts: fromNow })), toProjectId, (p) => ({
            ...p,
            scripts: toNow,
          }));
        return { privateProjects: apply(state.privateProjects), publicProjects: apply(state.publicProjects) };
      });
      layoutHooks?.moveScriptOrders(
        fromProjectId,
        fromNow.map((entry) => entry.id),
        toProjectId,
        toNow.map((entry) => entry.id),
      );
    },
    updateScriptEntities: (scriptId, entities) =>
      set('updateScriptEntities', (state) => {
        const change = (script: ScriptEntry): ScriptEntry => ({
          ...script,
          scenes: entities.scenes,
          characters: entities.characters,
          locations: entities.locations,
          props: entities.props,
        });
        return {
          privateProjects: mapScripts(state.privateProjects, scriptId, change),
          publicProjects: mapScripts(state.publicProjects, scriptId, change),
        };
      }),
  };
});
