// The effects of the interface's shortcut actions: the display switches, the minimal layout and the project
// dialogs. Notes and search register their own actions where they live.
import { useProjectsStore } from '../../stores/ProjectsStore';
import { registerShortcutHandlers, type ShortcutHandler } from '../../stores/ShortcutsStore';
import { useUIStore, type UIState } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';

const always =
  (effect: (ui: UIState) => void): ShortcutHandler =>
  () => {
    effect(useUIStore.getState());
    return { success: true };
  };

export function registerUIShortcutActions(): () => void {
  return registerShortcutHandlers({
    toggleFocusMode: always((ui) => ui.toggleFocusMode()),
    togglePagination: always((ui) => ui.togglePagination()),
    toggleCommentingMode: always((ui) => ui.toggleCommentingMode()),
    toggleOutlineVisible: always((ui) => ui.toggleOutlineVisible()),
    toggleHistoryPanel: always((ui) => ui.toggleHistoryPanel()),
    toggleScrollSync: always((ui) => ui.toggleScrollSync()),
    toggleShowSceneNotes: always((ui) => ui.toggleShowSceneNotes()),
    toggleShowOutlinesInSidebar: always((ui) => ui.toggleShowOutlinesInSidebar()),
    // Hides both sidebars when either is shown, else shows both.
    setMinimalLayout: always((ui) => {
      const anyShown = ui.showMainSidebar || ui.showSceneSidebar;
      ui.setLayout(!anyShown, !anyShown);
    }),
    createProject: () => {
      if (useUserStore.getState().currentUser === null) return { success: false, error: 'No user logged in' };
      useUIStore.getState().setShowNewProjectDialog(true);
      return { success: true };
    },
    createScript: () => {
      if (useUserStore.getState().currentUser === null) return { success: false, error: 'No user logged in' };
      if (useProjectsStore.getState().privateProjects.length === 0) return { success: false, error: 'No projects available' };
      useUIStore.getState().setShowNewScriptDialog(true);
      return { success: true };
    },
  });
}
