// The workspace's registering file: `AppInitializer`, the root component that starts the workspace (user, project
// tree, preferences, trash, sample project, last script), links the stores to each other, follows the engine's save
// events, and makes sure nothing typed is lost when the page goes away:
// - the desktop window calls window.varluneBeforeClose() before it closes and waits (at most 5 s) for its promise;
// - in a browser (varlune-cli serve) the page saves on "pagehide", its calls sent with keepalive so they outlive it.
import { useEffect, useMemo, type JSX, type ReactNode } from 'react';
import { toast } from '../../components/toast';
import { setBridgeKeepalive } from '../../engine/engineBridge';
import { t } from '../../i18n';
import { flushOpenEditors } from '../../stores/editorFlush';
import { setProjectLayoutHooks, useProjectsStore } from '../../stores/ProjectsStore';
import { loadAndActivateScript, setNavigateToScript } from '../../stores/scriptActivation';
import { flushContentSaves, followSavedEvents, setSaveFailureNotifier } from '../../stores/scriptSaving';
import { useScriptStore } from '../../stores/ScriptStore';
import { setTrashHooks, useTrashStore } from '../../stores/TrashStore';
import { flushTitlePage } from '../../stores/titlePageSaving';
import { useUIStore } from '../../stores/UIStore';
import { linkUIStore } from '../../stores/uiStoreLinks';
import { registerShellSlots, type ActiveScriptSummary } from '../../shell/shellSlots';
import { useUserStore } from '../../stores/UserStore';
import { followVersionEvents } from '../../stores/versionService';
import { performGracefulShutdown, registerShutdownHandler } from './shutdownManager';
import { startWorkspace } from './startWorkspace';

declare global {
  interface Window {
    /** Called by the desktop window before it closes; resolves once pending edits are stored. */
    varluneBeforeClose?: () => Promise<void>;
  }
}

/** Hands every waiting edit (script text, caret, title page, preferences) to the engine and waits for it. */
export async function saveEverythingPending(): Promise<void> {
  flushOpenEditors();
  await Promise.all([flushContentSaves(), flushTitlePage(), useUIStore.getState().flushPreferences()]);
}

/** No script stays open: none active and the editor empty. */
function closeActiveScript(): void {
  const script = useScriptStore.getState();
  script.setActiveScript(null);
  script.setEditorContent(null);
}

let linked = false;

/** Links the stores once for the life of the page. */
function linkStores(): void {
  if (linked) return;
  linked = true;
  linkUIStore({
    activeScriptId: () => useScriptStore.getState().activeScriptId,
    clearActiveScript: () => {
      const script = useScriptStore.getState();
      script.setActiveScript(null);
    },
    clearActiveItem: () => useProjectsStore.getState().setActiveItemId(null),
  });
  setProjectLayoutHooks({
    isProjectOpen: (projectId) => useUIStore.getState().openProjects.includes(projectId),
    toggleProject: (projectId) => useUIStore.getState().toggleProject(projectId),
    addProjectToOrder: (section, projectId) => useUIStore.getState().addProjectToOrder(section, projectId),
    addScriptToOrder: (projectId, scriptId) => useUIStore.getState().addScriptToOrder(projectId, scriptId),
    activateScript: (scriptId) => loadAndActivateScript(scriptId),
    collapseNodes: (projectIds, scriptIds) => useUIStore.getState().collapseNodes(projectIds, scriptIds),
    updateProjectOrder: (section, ids) => useUIStore.getState().updateProjectOrder(section, ids),
    updateScriptOrder: (projectId, ids) => useUIStore.getState().updateScriptOrder(projectId, ids),
    moveScriptOrders: (fromId, fromIds, toId, toIds) =>
      useUIStore.getState().moveScriptBetweenProjects(fromId, fromIds, toId, toIds),
    removeScriptFromOrder: (projectId, scriptId) => useUIStore.getState().removeScriptFromOrder(projectId, scriptId),
    forgetLastActiveScript: (scriptId) => {
      if (useUIStore.getState().lastActiveScriptId === scriptId) useUIStore.getState().clearLastActiveScript();
    },
    flushOrder: () => useUIStore.getState().flushPreferences(),
    activeScriptId: () => useScriptStore.getState().activeScriptId,
    clearActiveScript: closeActiveScript,
    setActiveScriptTitle: (title) => {
      const script = useScriptStore.getState();
      if (script.activeScript !== null) script.setActiveScript({ ...script.activeScript, title });
    },
    currentUserId: () => useUserStore.getState().currentUser?.id ?? null,
    reloadTrash: (userId) => useTrashStore.getState().loadTrash(userId),
  });
  setTrashHooks({
    currentUserId: () => useUserStore.getState().currentUser?.id ?? null,
    activeScriptId: () => useScriptStore.getState().activeScriptId,
    clearActiveScript: closeActiveScript,
    reloadProjects: (userId) => useProjectsStore.getState().loadProjectsFromDB(userId),
  });
  setNavigateToScript(() => useUIStore.getState().navigateToScript());
  setSaveFailureNotifier(() => {
    toast.error([{ value: t('workspace.saveFailed.title') }], { description: { value: t('workspace.saveFailed.description') } });
  });
  followSavedEvents();
  followVersionEvents();
  console.info('[Script Integration] Script integration initialized');
  // The preferences remember the open script as the one to reopen next time.
  useScriptStore.subscribe((state, previous) => {
    if (state.activeScriptId !== null && state.activeScriptId !== previous.activeScriptId) {
      useUIStore.getState().savePreferences();
    }
  });
  registerShutdownHandler(saveEverythingPending);
  window.varluneBeforeClose = () => performGracefulShutdown();
  // A browser tab going away: send what waits now, with calls that outlive the page.
  window.addEventListener('pagehide', () => {
    setBridgeKeepalive(true);
    void saveEverythingPending().finally(() => setBridgeKeepalive(false));
  });
}

export function AppInitializer({ children }: { children?: ReactNode }): JSX.Element {
  useEffect(() => {
    linkStores();
    void startWorkspace();
  }, []);
  return <>{children}</>;
}

/** The open script for the page title and the narrow top bar. */
function useActiveScriptSummary(): ActiveScriptSummary | null {
  const id = useScriptStore((state) => state.activeScriptId);
  const title = useScriptStore((state) => state.activeScript?.title ?? null);
  const projectName = useProjectsStore((state) =>
    id === null ? null : (state.findScript(id)?.project.name ?? null),
  );
  return useMemo(() => (id === null || title === null ? null : { id, title, projectName }), [id, title, projectName]);
}

function useIsLoadingScript(): boolean {
  return useScriptStore((state) => state.isLoadingScript);
}

function useCurrentUserName(): string | null {
  return useUserStore((state) => (state.isAuthenticated ? (state.currentUser?.name ?? null) : null));
}

export function register(): void {
  registerShellSlots({
    Initializer: AppInitializer,
    useActiveScript: useActiveScriptSummary,
    useIsLoadingScript,
    useCurrentUserName,
  });
}
