// The project tree the main sidebar shows: private and public projects with their scripts' entries (and the derived
// records the sidebar lists), the highlighted item, and the loading flag. The tree is read from the engine in one
// call; creating a script goes through the engine first, so the sidebar never shows what was not stored.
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
