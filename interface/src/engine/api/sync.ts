// Generated from engine/bridge/contract/sync.json by `npm run contract`: edit that file, not this one.
// `sync.*`: the replication of the writer's local records to their cloud account. The engine keeps every local write
// in a change queue and pushes it, in slices, while an account is signed in and its session is validated; a full sync
// (at start-up with a restored account and at each sign-in) also pulls what other devices wrote.  Events (see
// events.ts): "sync.changed" with the same object as `sync.status` whenever it changes (after each run, each settle,
// each queue flush); "sync.conflict" when the server's copy of a record won and the local text was kept as a version;
// "sync.fullSync" when a full sync starts, is still moving after its time limit ("progress"), completes or fails
// (`initial` for the one at start-up or sign-in: on its failure show "Cloud sync unavailable. Using local data."; on
// completed, reload the project tree). Besides start-up and sign-in, the engine pulls on a schedule while online, and
// when the interface says its window gained focus (`sync.pull`).
import { defineMethod, param, type NoParams } from './method';
import type { ConnectionState } from './connection';

/** A queue item that will not be retried: its error is the server's text, or "Unknown error". */
export interface SyncFailedItem {
  id: string;
  collection: string;
  recordId: string;
  operation: SyncOperation;
  error: string;
  retryCount: number;
  /** Milliseconds since 1970, as the queue stores them. */
  createdAt: number;
}

export type SyncOperation = 'create' | 'update' | 'delete';

export interface SyncStatus {
  /** Queue items waiting to be pushed (failed ones excluded). */
  pending: number;
  /** Queue items parked after a permanent error. */
  failed: number;
  failedItems: SyncFailedItem[];
  connection: Exclude<ConnectionState, 'unknown'>;
  /** A push run is under way. */
  syncInProgress: boolean;
  /** A full sync (push and pull of everything) is under way. */
  fullSyncInProgress: boolean;
  /** When the last full sync of the current account completed (ISO-8601), or null. */
  lastSyncAt: string | null;
  /** How far the push under way is: records answered of those it sends (a large first sync takes a while). */
  progress?: SyncProgress;
}

export interface SyncProgress {
  done: number;
  total: number;
}

/** One queue item, as the queue panel lists it. */
export interface SyncQueueItem {
  id: string;
  table: string;
  recordId: string;
  operation: SyncOperation;
  error?: string;
  retryCount: number;
  /** Milliseconds since 1970. */
  lastAttempt?: number;
  createdAt: number;
}

export interface SyncConflict {
  collection: string;
  recordId: string;
  /** The script's title, when the record is a script. */
  title?: string;
  /** The version that keeps the local text that lost. */
  versionId?: string;
  /** The note that keeps the local text that lost, beside the note the server's copy replaced. */
  copyId?: string;
}

export interface SyncFullSyncEvent {
  /** "progress": the time limit passed while the sync was still moving; it goes on (not a failure). */
  phase: 'started' | 'progress' | 'completed' | 'failed';
  /** The full sync of start-up or sign-in (bounded in time). */
  initial: boolean;
  error?: string;
  /** With "progress", while records are being pushed. */
  done?: number;
  total?: number;
}

export const syncMethods = {
  /** The queue counts, the parked items, the connection and what runs now. */
  status: defineMethod<NoParams, SyncStatus>('sync.status', [], 'SyncStatus'),
  /** The newest queue items first (failed ones included), at most `limit` (25 when left out). */
  recentItems: defineMethod<{ limit?: number }, { items: SyncQueueItem[] }>(
    'sync.recentItems',
    [param('limit', 'integer', { optional: true })],
    '{ items: SyncQueueItem[] }',
  ),
  /** Asks for a push run (coalesced with other requests); `requested` is false when no account is signed in. */
  run: defineMethod<NoParams, { requested: boolean }>('sync.run', [], '{ requested: boolean }'),
  /**
   * The window gained focus: other devices' changes are fetched now (a push and a pull), unless one ran moments ago,
   * the account has not completed its first sync, or the connection is offline (`started` false).
   */
  pull: defineMethod<NoParams, { started: boolean }>('sync.pull', [], '{ started: boolean }'),
};
