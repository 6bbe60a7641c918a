// Which toast a change of the connection state gives. Only a signed-in writer is told (a guest has nothing to sync):
// losing the backend warns once, getting it back (even slowly) after that says so.
import type { ConnectionState } from '../../engine/api';

export type ConnectionToast = 'sync.youreOffline' | 'sync.connectionRestored';

export function connectionToast(state: ConnectionState, previous: ConnectionState, signedIn: boolean): ConnectionToast | null {
  if (!signedIn || state === previous) return null;
  if (state === 'offline') return 'sync.youreOffline';
  if (previous === 'offline' && (state === 'online' || state === 'degraded')) return 'sync.connectionRestored';
  return null;
}
