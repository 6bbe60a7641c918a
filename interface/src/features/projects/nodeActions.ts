// The actions of a project or script node, one list for the node's "Actions" menu and one for its context menu.
import type { TextKey } from '../../i18n';
import type { ProjectEntry, ScriptEntry } from '../../stores/projectTreeTypes';
import { useUIStore } from '../../stores/UIStore';
import { deleteProjectWithToast, deleteScriptWithToast, openRename, toggleFavoriteWithToast } from './treeActions';
import type { NodeAction } from './TreeNodeMenu';

type T = (key: TextKey) => string;

export function projectMenu(t: T, project: ProjectEntry): NodeAction[] {
  return [
    { label: t('mainSidebar.treeItem.rename'), run: () => openRename('project', project.id, project.name), testId: 'tree-action-rename' },
    { label: t('mainSidebar.treeItem.delete'), run: () => void deleteProjectWithToast(project.id, project.isPrivate), testId: 'tree-action-delete' },
  ];
}

export function projectContextMenu(t: T, project: ProjectEntry): NodeAction[] {
  const [rename, remove] = projectMenu(t, project);
  return [
    { label: t('mainSidebar.projectSection.newScript'), run: () => useUIStore.getState().openNewScriptDialog(project.id) },
    { ...rename!, separated: true },
    remove!,
  ];
}

export function favouriteLabel(t: T, script: ScriptEntry): string {
  return t(script.isFavorite ? 'mainSidebar.treeItem.removeFromFavorites' : 'mainSidebar.treeItem.addToFavorites');
}

export function scriptMenu(t: T, script: ScriptEntry): NodeAction[] {
  return [
    { label: t('mainSidebar.treeItem.rename'), run: () => openRename('script', script.id, script.title), testId: 'tree-action-rename' },
    { label: t('mainSidebar.treeItem.delete'), run: () => void deleteScriptWithToast(script.id, script.projectId), testId: 'tree-action-delete' },
  ];
}

export function scriptContextMenu(t: T, script: ScriptEntry): NodeAction[] {
  const [rename, remove] = scriptMenu(t, script);
  return [
    { label: favouriteLabel(t, script), run: () => void toggleFavoriteWithToast(script.id, script.projectId) },
    { ...rename!, separated: true },
    remove!,
  ];
}
