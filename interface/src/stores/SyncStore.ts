// The sync state as the interface shows it: the engine's last status answer (queue counts, parked items, connection,
// what runs now) and what the system said about the network since that answer. While an account is signed in the
// store reads the status at once and then at a fixed interval, and takes every "sync.changed" the engine sends in
// between; signed out, it stops reading and forgets the last answer.
import { create } from 'zustand';
import { CONFIG } from '../config/configuration';
import { subscribeTo, type SyncQueueItem, type SyncStatus } from '../engine/api';
import { createActionLog, labelledSetter } from './actionLabels';
import { workspaceApi, workspaceBridge } from './workspaceEngine';

export interface SyncFields {
  status: SyncStatus | null;
  /** The system said "offline" since the last answer. */
  systemOffline: boolean;
  /** The system said "online" since the last answer. */
  systemOnline: boolean;
  /** The queue panel's items, newest first; null while they are read. */
  recentItems: SyncQueueItem[] | null;
}

export const syncActionLog = createActionLog();

export const useSyncStore = create<SyncFields>()(() => ({
  status: null,
  systemOffline: false,
  systemOnline: false,
  recentItems: null,
}));

const set = labelledSetter(useSyncStore.setState, syncActionLog);

/** Takes one status answer: it is newer than whatever the system said before it. */
function takeStatus(label: string, status: SyncStatus): void {
  set(label, { status, systemOffline: false, systemOnline: false });
}

let reading: (() => void) | null = null;
let statusListeners: ((status: SyncStatus) => void)[] = [];

/** Called with every status answer (read or sent by the engine) while reading: the toasts follow them. */
export function onSyncStatus(listener: (status: SyncStatus) => void): () => void {
  statusListeners.push(listener);
  return () => {
    statusListeners = statusListeners.filter((other) => other !== listener);
  };
}

function received(label: string, status: SyncStatus): void {
  if (reading === null) return; // an answer that arrived after sign-out
  takeStatus(label, status);
  for (const listener of statusListeners) listener(status);
}

/** Reads the status now (the panel, a click on "Sync now"). */
export async function readSyncStatus(): Promise<void> {
  try {
    received('sync/read', await workspaceApi().sync.status());
  } catch (error: unknown) {
    console.error('[Sync] Could not read the sync status:', error);
  }
}

/** Starts reading for a signed-in writer; a second call does nothing until `stopReadingSyncStatus`. */
export function startReadingSyncStatus(): void {
  if (reading !== null) return;
  const stopEvents = subscribeTo(workspaceBridge(), 'sync.changed', (status) => received('sync/changed', status));
  const timer = window.setInterval(() => void readSyncStatus(), CONFIG.SYNC_STATUS_READ_INTERVAL_MS);
  reading = () => {
    stopEvents();
    window.clearInterval(timer);
  };
  void readSyncStatus();
}

export function stopReadingSyncStatus(): void {
  if (reading === null) return;
  reading();
  reading = null;
  set('sync/stopped', { status: null, systemOffline: false, systemOnline: false, recentItems: null });
}

/** The system's network notifications, which count until the next answer. */
export function noteSystemNetwork(online: boolean): void {
  set(online ? 'sync/systemOnline' : 'sync/systemOffline', { systemOffline: !online, systemOnline: online });
}

/** Reads the newest queue items for the panel; `quiet` keeps the items shown until the answer replaces them. */
export async function readRecentSyncItems({ quiet = false }: { quiet?: boolean } = {}): Promise<void> {
  if (!quiet) set('sync/recentItems/start', { recentItems: null });
  try {
    const { items } = await workspaceApi().sync.recentItems({ limit: CONFIG.SYNC_QUEUE_PANEL_ITEMS });
    set('sync/recentItems/complete', { recentItems: items });
  } catch (error: unknown) {
    console.error('[Sync] Could not read the sync queue:', error);
    set('sync/recentItems/error', { recentItems: [] });
  }
}

/**
 * "Sync now": when the last answer found no connection, asks for a check first (a run is skipped while offline),
 * then asks for a push run and reads the status and the panel's items again.
 */
export async function syncNow(): Promise<boolean> {
  const api = workspaceApi();
  try {
    if (useSyncStore.getState().status?.connection === 'offline') await api.connection.check();
    const { requested } = await api.sync.run();
    await Promise.all([readSyncStatus(), readRecentSyncItems({ quiet: true })]);
    return requested;
  } catch (error: unknown) {
    console.error('[Sync] Could not request a sync run:', error);
    return false;
  }
}

/**
 * The window gained focus or became visible: asks the engine to fetch other devices' changes (it decides whether one
 * is due). The open script follows through the usual "sync.scriptsReplaced".
 */
export async function pullOnFocus(): Promise<void> {
  if (reading === null) return; // signed out
  try {
    await workspaceApi().sync.pull();
  } catch (error: unknown) {
    console.error('[Sync] Could not ask for a pull:', error);
  }
}
