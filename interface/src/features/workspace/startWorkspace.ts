// The start of the workspace, from the root being shown to the writer seeing a script:
// 1. once for the life of the page: open the store, follow the engine's save events, link the stores together;
// 2. establish the current user (the anonymous local user: its id comes from the engine before anything is loaded);
// 3. for each new user id: load the project tree, the preferences and the trash side by side; once the tree is
//    loaded, a user without projects gets the sample project (the engine creates it atomically, so a second start
//    of this code, as React's development mode does, creates nothing more); then reopen the last active script, at
//    most once per user, or clear it when it is gone.
import { useProjectsStore } from '../../stores/ProjectsStore';
import { loadAndActivateScript, scriptExists } from '../../stores/scriptActivation';
import { useTrashStore } from '../../stores/TrashStore';
import { useUIStore } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceApi } from '../../stores/workspaceEngine';

let initialised: Promise<void> | null = null;
let lastSeenUserId: string | null = null;
const restoreAttempted = new Set<string>();

async function initialiseOnce(): Promise<void> {
  console.info('[Init] Initializing App...');
  try {
    await workspaceApi().store.open();
    console.info('[DB Service] Database service initialized');
    console.info('[Init] App initialized successfully');
  } catch (error) {
    console.error('[Init] Error initializing App:', error);
  }
}

/** Creates the sample project for a user without projects; true when this call created it. */
export async function runFirstTimeSetup(userId: string): Promise<string | null> {
  const projects = useProjectsStore.getState();
  if (projects.privateProjects.length > 0 || projects.publicProjects.length > 0) return null;
  const sample = await workspaceApi().workspace.ensureSampleProject({ userId });
  if (!sample.created || sample.projectId === null || sample.scriptId === null) return null;
  console.info('[Init] Created the sample project for a first start');
  await useProjectsStore.getState().loadProjectsFromDB(userId);
  const ui = useUIStore.getState();
  if (!ui.openProjects.includes(sample.projectId)) ui.toggleProject(sample.projectId);
  // The sample's place in the tree is stored like any project's, so a later drag builds on it.
  ui.addProjectToOrder('private', sample.projectId);
  ui.addScriptToOrder(sample.projectId, sample.scriptId);
  return sample.scriptId;
}

/** Reopens the script that was active last time, once per user; a script that is gone is forgotten. */
async function restoreLastScript(userId: string, sampleScriptId: string | null): Promise<void> {
  if (restoreAttempted.has(userId)) return;
  restoreAttempted.add(userId);
  const lastActive = useUIStore.getState().lastActiveScriptId;
  const wanted = sampleScriptId ?? lastActive;
  if (wanted === null) return;
  if (!scriptExists(wanted)) {
    useUIStore.getState().clearLastActiveScript();
    return;
  }
  const result = await loadAndActivateScript(wanted);
  if (!result.success && result.cancelled !== true && wanted === lastActive) {
    useUIStore.getState().clearLastActiveScript();
  }
}

async function loadForUser(userId: string, keepLayoutLabel: string | null): Promise<void> {
  const projectsLoaded = useProjectsStore.getState().loadProjectsFromDB(userId);
  // A sign-in or sign-out keeps what the writer sees: the layout is re-owned by the new user instead of loaded.
  const preferencesLoaded =
    keepLayoutLabel === null
      ? useUIStore.getState().loadPreferencesFromDB(userId)
      : Promise.resolve(useUIStore.getState().adoptPreferences(userId, keepLayoutLabel));
  void useTrashStore.getState().loadTrash(userId);
  await projectsLoaded;
  let sampleScriptId: string | null = null;
  try {
    sampleScriptId = await runFirstTimeSetup(userId);
  } catch (error) {
    console.error('[Init] Error creating the sample project:', error);
  }
  await preferencesLoaded;
  // A user change while this ran: the newer user's load does the restore.
  if (lastSeenUserId !== userId) return;
  await restoreLastScript(userId, sampleScriptId);
}

/**
 * Handles a (possibly new) current user id; the same id again does nothing. `keepLayoutLabel` ("login/preserveUIState"
 * or "logout/preserveUIState") marks a sign-in or sign-out, which keeps the current layout for the new user.
 */
export async function onCurrentUser(userId: string, keepLayoutLabel: string | null = null): Promise<void> {
  if (userId === lastSeenUserId) return;
  const first = lastSeenUserId === null;
  if (!first) console.info('[StatePersistence] User change detected, reloading data');
  lastSeenUserId = userId;
  await loadForUser(userId, first ? null : keepLayoutLabel);
}

/** Starts the workspace; calling it again (a second mount of the root) returns the same start. */
export function startWorkspace(): Promise<void> {
  initialised ??= (async () => {
    const initialisation = initialiseOnce();
    const user = await useUserStore.getState().initializeUser();
    await initialisation;
    if (user !== null) await onCurrentUser(user.id);
  })();
  return initialised;
}
