// Whether the cloud backend can be reached, as the engine last found it ("unknown", "online", "degraded",
// "offline"). The engine checks on its own timers and pushes every change; the interface reads the state once at
// start, follows the changes, and asks for a check when the system says the network came or went.
import { create } from 'zustand';
import type { ConnectionState } from '../engine/api';
import { subscribeTo } from '../engine/api';
import { createActionLog, labelledSetter } from './actionLabels';
import { workspaceApi, workspaceBridge } from './workspaceEngine';

export interface ConnectionFields {
  state: ConnectionState;
  /** The state before the last change. */
  previous: ConnectionState;
}

export const connectionActionLog = createActionLog();

export const useConnectionStore = create<ConnectionFields>()(() => ({ state: 'unknown', previous: 'unknown' }));

const set = labelledSetter(useConnectionStore.setState, connectionActionLog);

let following: (() => void) | null = null;

/** Follows the engine's connection state for the life of the page; a second call does nothing. */
export function followConnection(onChange: (state: ConnectionState, previous: ConnectionState) => void): void {
  if (following !== null) return;
  const stopEvents = subscribeTo(workspaceBridge(), 'connection.changed', ({ state, previous }) => {
    set(`connection/${state}`, { state, previous });
    onChange(state, previous);
  });
  const check = () => void workspaceApi().connection.check().catch(() => undefined);
  window.addEventListener('online', check);
  window.addEventListener('offline', check);
  following = () => {
    stopEvents();
    window.removeEventListener('online', check);
    window.removeEventListener('offline', check);
  };
  void workspaceApi()
    .connection.state()
    .then(async ({ state }) => {
      // An event may have come first: it is newer than this answer.
      if (useConnectionStore.getState().state === 'unknown') set('connection/read', { state });
      if (state !== 'unknown') return;
      // The first check was still running, and its event may go out before this page's event stream is open: ask for
      // a check of our own, whose answer carries the state.
      const checked = await workspaceApi().connection.check();
      if (useConnectionStore.getState().state === 'unknown') set('connection/read', { state: checked.state });
    })
    .catch((error: unknown) => console.error('[ConnectionHealth] Could not read the connection state:', error));
}
