// The sync indicator's rules: the state shown for each situation (the first condition that holds wins), its label,
// and the toast-once rule for failed items.
import { describe, expect, it } from 'vitest';
import type { SyncFailedItem, SyncStatus } from '../../engine/api';
import { failuresToAnnounce, syncIndicatorLabel, syncIndicatorState, type SyncIndicatorInput } from './syncIndicatorRules';

const idle: SyncStatus = {
  pending: 0,
  failed: 0,
  failedItems: [],
  connection: 'online',
  syncInProgress: false,
  fullSyncInProgress: false,
  lastSyncAt: null,
};

const failedItem = (id: string): SyncFailedItem => ({
  id,
  collection: 'scripts',
  recordId: `record-${id}`,
  operation: 'update',
  error: 'Unknown error',
  retryCount: 5,
  createdAt: 1,
});

const input = (status: Partial<SyncStatus> | null, extra: Partial<SyncIndicatorInput> = {}): SyncIndicatorInput => ({
  signedIn: true,
  status: status === null ? null : { ...idle, ...status },
  systemOffline: false,
  systemOnline: false,
  ...extra,
});

describe('sync indicator state', () => {
  it.each([
    ['a guest, whatever the queue', input({ pending: 3, connection: 'offline' }, { signedIn: false }), 'offline'],
    ['no connection at the last reading', input({ connection: 'offline', pending: 2, syncInProgress: true }), 'disconnected'],
    ['the system said offline since', input({ pending: 2 }, { systemOffline: true }), 'disconnected'],
    ['the system said online since an offline reading', input({ connection: 'offline', pending: 2 }, { systemOnline: true }), 'pending'],
    ['a slow connection still syncs', input({ connection: 'degraded' }), 'synced'],
    ['a push run', input({ syncInProgress: true, failed: 1, pending: 4 }), 'syncing'],
    ['a full sync', input({ fullSyncInProgress: true, pending: 4 }), 'syncing'],
    ['failed before pending', input({ failed: 1, pending: 4, failedItems: [failedItem('a')] }), 'failed'],
    ['pending', input({ pending: 4 }), 'pending'],
    ['nothing queued', input({}), 'synced'],
    ['before the first reading', input(null), 'syncing'],
  ])('%s', (_what, situation, state) => {
    expect(syncIndicatorState(situation)).toBe(state);
  });

  it('labels carry the counts before the text', () => {
    const status = { ...idle, pending: 7, failed: 2 };
    expect(syncIndicatorLabel('pending', status)).toEqual([{ value: '7 ' }, { key: 'mainSidebar.syncQueue.pending' }]);
    expect(syncIndicatorLabel('failed', status)).toEqual([{ value: '2 ' }, { key: 'mainSidebar.syncQueue.failed' }]);
    expect(syncIndicatorLabel('offline', null)).toEqual([{ key: 'mainSidebar.userMenu.syncStatus.offline' }]);
    expect(syncIndicatorLabel('disconnected', status)).toEqual([{ key: 'mainSidebar.syncQueue.disconnected' }]);
  });

  it('a push under way shows how far it is', () => {
    const syncing = { ...idle, fullSyncInProgress: true };
    expect(syncIndicatorLabel('syncing', { ...syncing, progress: { done: 150, total: 1200 } })).toEqual([
      { key: 'mainSidebar.userMenu.syncStatus.syncing' },
      { value: ' 150/1200' },
    ]);
    expect(syncIndicatorLabel('syncing', syncing)).toEqual([{ key: 'mainSidebar.userMenu.syncStatus.syncing' }]);
    expect(syncIndicatorLabel('syncing', null)).toEqual([{ key: 'mainSidebar.userMenu.syncStatus.syncing' }]);
  });
});

describe('failed item toasts', () => {
  it('announces each item once while it stays failed, and again after it left the list and came back', () => {
    const readings: [string[], string[]][] = [
      // failed ids in this reading, ids announced by it
      [['a'], ['a']],
      [['a'], []], // every 2 s the same answer: no second toast
      [['a', 'b'], ['b']],
      [['b'], []], // a was retried and left the failed list
      [['b', 'a'], ['a']], // failed again after it left: told again
      [[], []],
      [['b'], ['b']],
    ];
    let reported: ReadonlySet<string> = new Set();
    for (const [failed, expected] of readings) {
      const next = failuresToAnnounce(reported, failed.map(failedItem));
      expect(next.announce.map((item) => item.id)).toEqual(expected);
      reported = next.reported;
    }
  });

  it('announces an item listed twice in one answer once', () => {
    const { announce } = failuresToAnnounce(new Set(), [failedItem('a'), failedItem('a')]);
    expect(announce).toHaveLength(1);
  });
});
