// Generated from engine/bridge/contract/events.json by `npm run contract`: edit that file, not this one.
// The events the engine pushes to the interface, by name, with their data; `subscribeTo` is the typed form of
// EngineBridge.subscribe.
import type { EngineBridge } from '../bridgeTypes';
import type { AppUser } from './auth';
import type { ConnectionState } from './connection';
import type { ScriptSaved } from './scripts';
import type { SyncConflict, SyncFullSyncEvent, SyncStatus } from './sync';
import type { VersionsChanged } from './versions';

export type AuthEvent = 'SIGNED_IN' | 'SIGNED_OUT' | 'TOKEN_REFRESHED' | 'USER_UPDATED' | 'PASSWORD_RECOVERY';

export interface AuthChanged {
  event: AuthEvent;
  user: AppUser;
  isAuthenticated: boolean;
}

/**
 * The notices the engine sends. "auth.sessionNotKept": no system keyring answered, so the session lives in memory only
 * and the writer will sign in again next time (sent once per run, at the first sign-in or restore).
 */
export type NoticeKey = 'auth.sessionNotKept';

export interface Notice {
  key: NoticeKey;
  level: 'info' | 'warning' | 'error';
}

export interface EngineEvents {
  /** A content save is durable: the same data as the answer of scripts.saveContent. */
  'scripts.saved': ScriptSaved;
  /** A script's version list changed (a snapshot, an automatic version, thinning, a restore, rename, delete). */
  'versions.changed': VersionsChanged;
  /** The current user changed or was refreshed (sign-in, sign-out, token refresh, profile update, callback). */
  'auth.changed': AuthChanged;
  /** The connection state changed (only on a change). */
  'connection.changed': { state: ConnectionState; previous: ConnectionState };
  /** A message the writer should see once, as a toast; `key` is a localisation key (namespace.dotted.key). */
  'notice': Notice;
  /** The sync status changed (after a push run, a settle, a queue flush): the same data as sync.status. */
  'sync.changed': SyncStatus;
  /**
   * The server's copy of a script or a note won over local changes (sent once per record; records derived from a
   * script's text follow it silently). For a script the local text was kept as a version (`versionId`).
   */
  'sync.conflict': SyncConflict;
  /**
   * A pull from the cloud changed or removed the stored text of these scripts (another device's edit, or the server's
   * copy winning a conflict). An editor showing one of them reads it again; until it does, its saves of that script
   * are kept as versions instead of being stored.
   */
  'sync.scriptsReplaced': { scriptIds: string[] };
  /** A full sync started, completed (reload the project tree) or failed. */
  'sync.fullSync': SyncFullSyncEvent;
}

export type EngineEventName = keyof EngineEvents;

/** The names the interface listens to, with the type of each one's data as the contract writes it. */
export const engineEventData: Readonly<Record<EngineEventName, string>> = {
  'scripts.saved': 'ScriptSaved',
  'versions.changed': 'VersionsChanged',
  'auth.changed': 'AuthChanged',
  'connection.changed': '{ state: ConnectionState; previous: ConnectionState }',
  'notice': 'Notice',
  'sync.changed': 'SyncStatus',
  'sync.conflict': 'SyncConflict',
  'sync.scriptsReplaced': '{ scriptIds: string[] }',
  'sync.fullSync': 'SyncFullSyncEvent',
};

export const engineEventNames = Object.keys(engineEventData) as readonly EngineEventName[];

export function subscribeTo<Name extends EngineEventName>(
  bridge: EngineBridge,
  event: Name,
  listener: (data: EngineEvents[Name]) => void,
): () => void {
  return bridge.subscribe(event, (data) => listener(data as EngineEvents[Name]));
}
