// The trash lists (projects in the trash with their scripts, and trashed scripts whose project is not in the trash),
// the item selected in the trash view and its read-only preview. The lists are read in one engine call and emptied
// in one; restoring and deleting for good patch them only after the engine has done it.
import { create } from 'zustand';
import type { TrashedProjectEntry, TrashedScriptEntry } from '../engine/api/projects';
import { createActionLog, labelledSetter } from './actionLabels';
import { workspaceApi } from './workspaceEngine';

export type TrashedScriptInProject = TrashedScriptEntry;
export type TrashedProject = TrashedProjectEntry;
export interface TrashedScript extends TrashedScriptEntry {
  projectName: string;
}

export interface TrashState {
  trashedProjects: TrashedProject[];
  trashedScripts: TrashedScript[];
  isLoadingTrash: boolean;
  selectedTrashItemId: string | null;
  selectedTrashItemType: 'script' | null;
  trashedScriptContent: string | null;
  trashedScriptTitle: string | null;
  isLoadingTrashedContent: boolean;
}

export interface TrashActions {
  loadTrash(userId: string): Promise<void>;
  restoreScript(id: string): Promise<boolean>;
  permanentlyDeleteScript(id: string): Promise<boolean>;
  emptyTrash(): Promise<boolean>;
  setSelectedTrashItem(id: string | null, type: 'script' | null): void;
  loadTrashedScriptContent(id: string): Promise<void>;
  clearTrashedScriptContent(): void;
}

export type TrashStoreState = TrashState & TrashActions;

/** What the trash needs from the other stores, handed in by the workspace (keeps the stores independent). */
export interface TrashHooks {
  currentUserId(): string | null;
  activeScriptId(): string | null;
  clearActiveScript(): void;
  reloadProjects(userId: string): Promise<void>;
}

let hooks: TrashHooks | null = null;

export function setTrashHooks(next: TrashHooks): void {
  hooks = next;
}

export const trashActionLog = createActionLog();

// Each trash read and each preview read get a number; an answer that a newer one overtook is dropped.
let loadGeneration = 0;
let previewGeneration = 0;

/** The lists without the script: from the loose list, else from its trashed project (an emptied project goes too). */
function withoutScript(state: TrashState, id: string): Pick<TrashState, 'trashedProjects' | 'trashedScripts'> {
  if (state.trashedScripts.some((script) => script.id === id)) {
    return { trashedProjects: state.trashedProjects, trashedScripts: state.trashedScripts.filter((s) => s.id !== id) };
  }
  const trashedProjects = state.trashedProjects.flatMap((project) => {
    if (!project.scripts.some((script) => script.id === id)) return [project];
    const scripts = project.scripts.filter((script) => script.id !== id);
    return scripts.length === 0 ? [] : [{ ...project, scripts }];
  });
  return { trashedProjects, trashedScripts: state.trashedScripts };
}

export const useTrashStore = create<TrashStoreState>()((setState, get) => {
  const set = labelledSetter<TrashStoreState>(setState, trashActionLog);
  const clearSelectionOf = (label: string, id: string) => {
    if (get().selectedTrashItemId !== id) return;
    previewGeneration += 1;
    set(label, {
      selectedTrashItemId: null,
      selectedTrashItemType: null,
      trashedScriptContent: null,
      trashedScriptTitle: null,
      isLoadingTrashedContent: false,
    });
  };
  return {
    trashedProjects: [],
    trashedScripts: [],
    isLoadingTrash: false,
    selectedTrashItemId: null,
    selectedTrashItemType: null,
    trashedScriptContent: null,
    trashedScriptTitle: null,
    isLoadingTrashedContent: false,

    loadTrash: async (userId) => {
      const generation = ++loadGeneration;
      set('loadTrash/start', { isLoadingTrash: true });
      try {
        const lists = await workspaceApi().projects.loadTrash({ userId });
        if (generation !== loadGeneration) return;
        set('loadTrash/complete', {
          trashedProjects: lists.trashedProjects,
          trashedScripts: lists.trashedScripts,
          isLoadingTrash: false,
        });
      } catch (error) {
        console.error('Error loading trash:', error);
        if (generation === loadGeneration) set('loadTrash/error', { isLoadingTrash: false });
      }
    },

    restoreScript: async (id) => {
      const outcome = await workspaceApi().scripts.restore({ id });
      if (!outcome.success) return false;
      set('restoreScript', (state) => withoutScript(state, id));
      clearSelectionOf('restoreScript/clearSelection', id);
      if (hooks?.activeScriptId() === id) hooks.clearActiveScript();
      const userId = hooks?.currentUserId() ?? null;
      if (userId !== null) await hooks?.reloadProjects(userId);
      return true;
    },

    permanentlyDeleteScript: async (id) => {
      if (!(await workspaceApi().scripts.deleteForever({ id }))) return false;
      set('permanentlyDeleteScript', (state) => withoutScript(state, id));
      clearSelectionOf('permanentlyDeleteScript/clearSelection', id);
      return true;
    },

    emptyTrash: async () => {
      const { trashedProjects, trashedScripts } = get();
      try {
        await workspaceApi().projects.emptyTrash({
          projectIds: trashedProjects.map((project) => project.id),
          scriptIds: trashedScripts.map((script) => script.id),
        });
        previewGeneration += 1;
        set('emptyTrash', {
          trashedProjects: [],
          trashedScripts: [],
          selectedTrashItemId: null,
          selectedTrashItemType: null,
          trashedScriptContent: null,
          trashedScriptTitle: null,
          isLoadingTrashedContent: false,
        });
        return true;
      } catch (error) {
        console.error('Error emptying trash:', error);
        // Nothing or everything went (one transaction), but the lists may be older than the store: read them again.
        const userId = hooks?.currentUserId() ?? null;
        if (userId !== null) await get().loadTrash(userId);
        return false;
      }
    },

    setSelectedTrashItem: (id, type) =>
      set('setSelectedTrashItem', { selectedTrashItemId: id, selectedTrashItemType: id === null ? null : type }),

    loadTrashedScriptContent: async (id) => {
      const generation = ++previewGeneration;
      set('loadTrashedScriptContent/start', { isLoadingTrashedContent: true });
      // Only the preview still asked for may show: a slower answer for an earlier click is dropped.
      const current = () => generation === previewGeneration && get().selectedTrashItemId === id;
      try {
        const script = await workspaceApi().scripts.loadTrashedScript({ id });
        if (!current()) return;
        if (script === null) {
          set('loadTrashedScriptContent/notFound', {
            trashedScriptContent: null,
            trashedScriptTitle: null,
            isLoadingTrashedContent: false,
          });
          return;
        }
        const content = script.content ?? '';
        set('loadTrashedScriptContent/complete', {
          trashedScriptContent: content === '' ? null : content,
          trashedScriptTitle: script.title,
          isLoadingTrashedContent: false,
        });
      } catch (error) {
        console.error('Error loading trashed script content:', error);
        if (!current()) return;
        set('loadTrashedScriptContent/error', {
          trashedScriptContent: null,
          trashedScriptTitle: null,
          isLoadingTrashedContent: false,
        });
      }
    },

    clearTrashedScriptContent: () => {
      previewGeneration += 1;
      set('clearTrashedScriptContent', {
        trashedScriptContent: null,
        trashedScriptTitle: null,
        isLoadingTrashedContent: false,
      });
    },
  };
});
