// What the sync feature follows for the life of the page, mounted once with the shell's dialogs:
// - the status, read while an account is signed in (and forgotten when it signs out);
// - the system's network notifications, which the indicator believes until the next reading;
// - the toasts: each failed item once, conflicts, a first sync that failed;
// - a completed full sync, after which the project tree is read again so pulled projects appear.
import { useEffect } from 'react';
import { subscribeTo, type SyncStatus } from '../../engine/api';
import { useProjectsStore } from '../../stores/ProjectsStore';
import { noteSystemNetwork, onSyncStatus, startReadingSyncStatus, stopReadingSyncStatus } from '../../stores/SyncStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceBridge } from '../../stores/workspaceEngine';
import { failuresToAnnounce } from './syncIndicatorRules';
import { announceConflict, announceFailure, announceFullSync } from './syncToasts';

let started = false;
let reported: ReadonlySet<string> = new Set();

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
  const bridge = workspaceBridge();
  subscribeTo(bridge, 'sync.conflict', announceConflict);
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
