// What the tree's buttons, menus and shortcuts do, with the toasts the writer reads afterwards. The stores do the
// work and reject on failure; this is where a failure becomes a message.
import { toast } from '../../components/toast';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { useUIStore } from '../../stores/UIStore';

export async function deleteProjectWithToast(projectId: string, isPrivate: boolean): Promise<void> {
  const projects = useProjectsStore.getState();
  const entry = projects[isPrivate ? 'privateProjects' : 'publicProjects'].find((project) => project.id === projectId);
  const listedScripts = (entry?.scripts.length ?? 0) > 0;
  try {
    await projects.deleteProject(projectId, isPrivate);
    toast.success(listedScripts ? 'projects.projectMovedToTrash' : 'projects.projectDeleted');
  } catch {
    toast.error('projects.failedToDeleteProject');
  }
}

export async function deleteScriptWithToast(scriptId: string, projectId: string): Promise<void> {
  try {
    await useProjectsStore.getState().deleteScript(scriptId, projectId);
    toast.success('projects.scriptMovedToTrash');
  } catch {
    toast.error('projects.failedToDeleteScript');
  }
}

export async function toggleFavoriteWithToast(scriptId: string, projectId: string): Promise<void> {
  try {
    await useProjectsStore.getState().toggleScriptFavorite(scriptId, projectId);
  } catch {
    toast.error('projects.failedToUpdateFavoriteStatus');
  }
}

export function openRename(kind: 'project' | 'script', id: string, name: string): void {
  useUIStore.getState().setShowRenameDialog(true, { kind, id, name });
}

/** Ctrl-click (Cmd-click on macOS) on a label renames instead of opening. */
export function wantsRename(event: { ctrlKey: boolean; metaKey: boolean }): boolean {
  return /Mac|iPhone|iPad/.test(navigator.platform) ? event.metaKey : event.ctrlKey;
}

/**
 * The tree's keys on a node's label: Right Arrow expands a closed node, Left Arrow collapses an open one (the
 * chevron beside it is for the pointer). True when the key toggles the node.
 */
export function expansionKey(key: string, open: boolean): boolean {
  return (key === 'ArrowRight' && !open) || (key === 'ArrowLeft' && open);
}
