// The rules of the sync indicator, apart from any screen: which state it shows, the label of that state, and which
// failed queue items deserve a toast (each once, and again only after it left the failed list and came back).
import type { SyncFailedItem, SyncStatus } from '../../engine/api';

export type SyncIndicatorState = 'offline' | 'disconnected' | 'syncing' | 'failed' | 'pending' | 'synced';

export interface SyncIndicatorInput {
  signedIn: boolean;
  /** The engine's last answer, or null before the first one. */
  status: SyncStatus | null;
  /** The system said "offline" since that answer. */
  systemOffline: boolean;
  /** The system said "online" since that answer: the writer is online until the next answer says otherwise. */
  systemOnline: boolean;
}

/** The first state whose condition holds, from the most to the least pressing. */
export function syncIndicatorState({ signedIn, status, systemOffline, systemOnline }: SyncIndicatorInput): SyncIndicatorState {
  if (!signedIn) return 'offline';
  if (systemOffline) return 'disconnected';
  if (status === null) return 'syncing'; // signed in, first reading still on its way
  const online = systemOnline || status.connection !== 'offline';
  if (!online) return 'disconnected';
  if (status.syncInProgress || status.fullSyncInProgress) return 'syncing';
  if (status.failed > 0) return 'failed';
  if (status.pending > 0) return 'pending';
  return 'synced';
}

/** The label as localisation keys and values, joined by the caller ("3 pending" is a number and a key). */
export type LabelPiece = { key: SyncLabelKey } | { value: string };

export type SyncLabelKey =
  | 'mainSidebar.userMenu.syncStatus.offline'
  | 'mainSidebar.userMenu.syncStatus.syncing'
  | 'mainSidebar.userMenu.syncStatus.synced'
  | 'mainSidebar.syncQueue.disconnected'
  | 'mainSidebar.syncQueue.failed'
  | 'mainSidebar.syncQueue.pending';

export function syncIndicatorLabel(state: SyncIndicatorState, status: SyncStatus | null): LabelPiece[] {
  switch (state) {
    case 'offline':
      return [{ key: 'mainSidebar.userMenu.syncStatus.offline' }];
    case 'disconnected':
      return [{ key: 'mainSidebar.syncQueue.disconnected' }];
    case 'syncing': {
      const progress = status?.progress;
      if (progress === undefined || progress.total === 0) return [{ key: 'mainSidebar.userMenu.syncStatus.syncing' }];
      return [{ key: 'mainSidebar.userMenu.syncStatus.syncing' }, { value: ` ${progress.done}/${progress.total}` }];
    }
    case 'failed':
      return [{ value: `${status?.failed ?? 0} ` }, { key: 'mainSidebar.syncQueue.failed' }];
    case 'pending':
      return [{ value: `${status?.pending ?? 0} ` }, { key: 'mainSidebar.syncQueue.pending' }];
    case 'synced':
      return [{ key: 'mainSidebar.userMenu.syncStatus.synced' }];
  }
}

/**
 * The failed items to announce now, and the ids announced so far that are still failed (the next call's `reported`).
 * An item stays announced while it is failed; once it left the failed list it may be announced again.
 */
export function failuresToAnnounce(
  reported: ReadonlySet<string>,
  failedItems: readonly SyncFailedItem[],
): { announce: SyncFailedItem[]; reported: Set<string> } {
  const stillReported = new Set<string>();
  const announce: SyncFailedItem[] = [];
  for (const item of failedItems) {
    if (stillReported.has(item.id)) continue;
    stillReported.add(item.id);
    if (!reported.has(item.id)) announce.push(item);
  }
  return { announce, reported: stillReported };
}
