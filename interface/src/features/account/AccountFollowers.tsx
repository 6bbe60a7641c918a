// What the account feature follows for the life of the page, mounted once with the shell's dialogs (which are
// always mounted, whatever the layout shows):
// - the connection state, with its toasts for a signed-in writer;
// - the engine's once-only notices (for example: no keyring, so the session will not outlive this run);
// - the email links the desktop window hands over (desktopLinks.ts);
// - changes of the current user after start: the workspace reloads for the new user and keeps the layout.
import { useEffect } from 'react';
import { toast } from '../../components/toast';
import { subscribeTo, type Notice } from '../../engine/api';
import { followConnection } from '../../stores/ConnectionStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceBridge } from '../../stores/workspaceEngine';
import { onCurrentUser } from '../workspace/startWorkspace';
import { connectionToast } from './connectionToasts';
import { followDesktopLinks } from './desktopLinks';

let started = false;

function showNotice(notice: Notice): void {
  const show = notice.level === 'error' ? toast.error : notice.level === 'warning' ? toast.warning : toast.info;
  if (notice.key === 'auth.sessionNotKept') show('auth.sessionNotKept');
  else console.warn('[Auth] Unknown notice:', notice.key);
}

function startFollowing(): void {
  if (started) return;
  started = true;
  followConnection((state, previous) => {
    const message = connectionToast(state, previous, useUserStore.getState().isAuthenticated);
    if (message === 'sync.youreOffline') toast.warning(message);
    else if (message !== null) toast.success(message);
  });
  subscribeTo(workspaceBridge(), 'notice', showNotice);
  followDesktopLinks(workspaceBridge());
  useUserStore.subscribe((state, previous) => {
    const user = state.currentUser;
    // The first user is the workspace start's business; only a change from one user to another is handled here.
    if (user === null || previous.currentUser === null || user.id === previous.currentUser.id) return;
    void onCurrentUser(user.id, state.isAuthenticated ? 'login/preserveUIState' : 'logout/preserveUIState');
  });
}

export function AccountFollowers(): null {
  useEffect(startFollowing, []);
  return null;
}
