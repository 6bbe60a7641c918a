// What the sync feature follows for the life of the page, mounted once with the shell's dialogs:
// - the status, read while an account is signed in (and forgotten when it signs out);
// - the system's network notifications, which the indicator believes until the next reading;
// - the window gaining focus or becoming visible, on which the engine fetches other devices' changes;
// - the toasts: each failed item once, conflicts, a first sync that failed;
// - a completed full sync, after which the project tree is read again so pulled projects appear;
// - a pull that rewrote the open script's text, after which the editor reads it again (and a save built on the old
//   text, which the engine kept as a version instead, is announced);
// - a save into a script another device deleted meanwhile, whose text the engine kept (announced, and the editor
//   opens the script that holds it).
import { useEffect } from 'react';
import { subscribeTo, type SyncStatus } from '../../engine/api';
import { refreshOpenScript } from '../../stores/openScriptRefresh';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { loadAndActivateScript } from '../../stores/scriptActivation';
import { setSaveRecoveredNotifier, setSaveSupersededNotifier } from '../../stores/scriptSaving';
import { useScriptStore } from '../../stores/ScriptStore';
import {
  noteSystemNetwork,
  onSyncStatus,
  pullOnFocus,
  startReadingSyncStatus,
  stopReadingSyncStatus,
} from '../../stores/SyncStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceBridge } from '../../stores/workspaceEngine';
import { failuresToAnnounce } from './syncIndicatorRules';
import {
  announceConflict,
  announceDeletedElsewhere,
  announceFailure,
  announceFullSync,
  announceRecovered,
  announceSupersededSave,
  announceUpdatedElsewhere,
} from './syncToasts';

let started = false;
let reported: ReadonlySet<string> = new Set();
/** Scripts whose conflict was announced: the update that follows it needs no toast of its own. */
const conflictAnnounced = new Set<string>();

function followAccount(): void {
  const { isAuthenticated, isLoadingUser } = useUserStore.getState();
  if (isAuthenticated && !isLoadingUser) {
    startReadingSyncStatus();
  } else {
    stopReadingSyncStatus();
    reported = new Set();
  }
}

function announceNewFailures(status: SyncStatus): void {
  const next = failuresToAnnounce(reported, status.failedItems);
  reported = next.reported;
  next.announce.forEach(announceFailure);
}

function startFollowing(): void {
  if (started) return;
  started = true;
  onSyncStatus(announceNewFailures);
  followAccount();
  useUserStore.subscribe((state, previous) => {
    if (state.isAuthenticated !== previous.isAuthenticated || state.isLoadingUser !== previous.isLoadingUser) followAccount();
  });
  window.addEventListener('online', () => noteSystemNetwork(true));
  window.addEventListener('offline', () => noteSystemNetwork(false));
  // Back to the window: what other devices wrote meanwhile is fetched (the engine also pulls on a schedule).
  window.addEventListener('focus', () => void pullOnFocus());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') void pullOnFocus();
  });
  const bridge = workspaceBridge();
  subscribeTo(bridge, 'sync.conflict', (conflict) => {
    conflictAnnounced.add(conflict.recordId);
    announceConflict(conflict);
  });
  subscribeTo(bridge, 'sync.scriptsReplaced', ({ scriptIds }) => {
    const { activeScriptId, activeScript } = useScriptStore.getState();
    const announced = activeScriptId !== null && conflictAnnounced.has(activeScriptId);
    scriptIds.forEach((id) => conflictAnnounced.delete(id));
    if (activeScriptId === null || !scriptIds.includes(activeScriptId)) return;
    const title = activeScript?.title ?? '';
    void refreshOpenScript(activeScriptId).then((outcome) => {
      if (outcome === 'closed') announceDeletedElsewhere(title);
      else if (outcome === 'refreshed' && !announced) announceUpdatedElsewhere(title);
    });
  });
  setSaveSupersededNotifier((save) => {
    announceSupersededSave(save);
    void refreshOpenScript(save.scriptId);
  });
  setSaveRecoveredNotifier((recovered) => {
    announceRecovered(recovered);
    const user = useUserStore.getState().currentUser;
    const reload = user === null ? Promise.resolve() : useProjectsStore.getState().loadProjectsFromDB(user.id);
    // The editor follows its text into the copy (a script restored from the trash keeps its id and stays open).
    void reload.then(() => {
      const { activeScriptId } = useScriptStore.getState();
      if (recovered.restoredFromTrash || (activeScriptId !== null && activeScriptId !== recovered.fromScriptId)) return;
      void loadAndActivateScript(recovered.scriptId);
    });
  });
  subscribeTo(bridge, 'sync.fullSync', (event) => {
    announceFullSync(event);
    const user = useUserStore.getState().currentUser;
    if (event.phase === 'completed' && user !== null) void useProjectsStore.getState().loadProjectsFromDB(user.id);
  });
}

export function SyncFollowers(): null {
  useEffect(startFollowing, []);
  return null;
}
