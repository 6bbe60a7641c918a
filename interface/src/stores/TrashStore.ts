// The trash lists as start-up loads them: projects in the trash with their scripts, and trashed scripts whose project
// is not in the trash. The trash view and its actions come with the trash screen.
import { create } from 'zustand';
import type { ProjectRecord, ScriptRecord } from '../engine/api';
import { createActionLog, labelledSetter } from './actionLabels';
import { workspaceApi } from './workspaceEngine';

export interface TrashedScriptInProject {
  id: string;
  title: string;
  projectId: string;
  deletedAt: number;
}

export interface TrashedProject {
  id: string;
  name: string;
  isPrivate: boolean;
  deletedAt: number;
  scripts: TrashedScriptInProject[];
}

export interface TrashedScript extends TrashedScriptInProject {
  projectName: string;
}

export interface TrashState {
  trashedProjects: TrashedProject[];
  trashedScripts: TrashedScript[];
  isLoadingTrash: boolean;
  loadTrash(userId: string): Promise<void>;
}

export const trashActionLog = createActionLog();

const DELETED_PROJECT_NAME = 'Deleted Project';

function scriptEntry(script: Omit<ScriptRecord, 'content'>): TrashedScriptInProject {
  return { id: script.id, title: script.title, projectId: script.projectId, deletedAt: script.deletedAt ?? 0 };
}

export const useTrashStore = create<TrashState>()((setState) => {
  const set = labelledSetter<TrashState>(setState, trashActionLog);
  return {
    trashedProjects: [],
    trashedScripts: [],
    isLoadingTrash: false,
    loadTrash: async (userId) => {
      set('loadTrash/start', { isLoadingTrash: true });
      try {
        const api = workspaceApi();
        const [projects, scripts] = await Promise.all([
          api.projects.loadTrashed({ userId }),
          api.scripts.loadTrashed(),
        ]);
        const trashedProjects: TrashedProject[] = await Promise.all(
          projects.map(async (project: ProjectRecord) => ({
            id: project.id,
            name: project.name,
            isPrivate: project.isPrivate,
            deletedAt: project.deletedAt ?? 0,
            scripts: (await api.scripts.listAll({ projectId: project.id })).map(scriptEntry),
          })),
        );
        const trashedIds = new Set(trashedProjects.map((project) => project.id));
        const loose = scripts.filter((script) => !trashedIds.has(script.projectId));
        const names = new Map<string, string>();
        await Promise.all(
          [...new Set(loose.map((script) => script.projectId))].map(async (projectId) => {
            const project = await api.projects.get({ id: projectId });
            names.set(projectId, project?.name ?? DELETED_PROJECT_NAME);
          }),
        );
        const trashedScripts = loose.map((script) => ({
          ...scriptEntry(script),
          projectName: names.get(script.projectId) ?? DELETED_PROJECT_NAME,
        }));
        set('loadTrash/complete', { trashedProjects, trashedScripts, isLoadingTrash: false });
      } catch (error) {
        console.error('Error loading trash:', error);
        set('loadTrash/error', { isLoadingTrash: false });
      }
    },
  };
});
