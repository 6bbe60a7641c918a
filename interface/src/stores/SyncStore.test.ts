// The sync store's reading road over a fake bridge: at once and then every interval while signed in, every
// "sync.changed" in between, the system's network word until the next answer, and nothing kept after sign-out.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CONFIG } from '../config/configuration';
import type { EngineBridge, EventListener } from '../engine/bridgeTypes';
import type { SyncStatus } from '../engine/api';
import { noteSystemNetwork, onSyncStatus, startReadingSyncStatus, stopReadingSyncStatus, useSyncStore } from './SyncStore';
import { setWorkspaceBridge } from './workspaceEngine';

const status = (pending: number): SyncStatus => ({
  pending,
  failed: 0,
  failedItems: [],
  connection: 'online',
  syncInProgress: false,
  fullSyncInProgress: false,
  lastSyncAt: null,
});

function fakeBridge() {
  const listeners = new Map<string, Set<EventListener>>();
  let answer = status(0);
  const calls: string[] = [];
  const bridge: EngineBridge = {
    transport: 'fake',
    call: async <T,>(method: string) => {
      calls.push(method);
      return answer as T;
    },
    subscribe: (event, listener) => {
      const set = listeners.get(event) ?? new Set();
      set.add(listener);
      listeners.set(event, set);
      return () => set.delete(listener);
    },
  };
  return {
    bridge,
    calls,
    answerWith: (next: SyncStatus) => void (answer = next),
    emit: (event: string, data: unknown) => listeners.get(event)?.forEach((listener) => listener(data)),
    listening: (event: string) => listeners.get(event)?.size ?? 0,
  };
}

describe('SyncStore', () => {
  afterEach(() => {
    stopReadingSyncStatus();
    vi.useRealTimers();
  });

  it('reads at once, then at each interval and on every event, and forgets everything when reading stops', async () => {
    vi.useFakeTimers();
    const fake = fakeBridge();
    setWorkspaceBridge(fake.bridge);
    const seen: number[] = [];
    const stopListening = onSyncStatus((next) => seen.push(next.pending));

    fake.answerWith(status(2));
    startReadingSyncStatus();
    startReadingSyncStatus(); // a second start does not read twice
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.calls).toEqual(['sync.status']);
    expect(useSyncStore.getState().status?.pending).toBe(2);

    fake.answerWith(status(0));
    await vi.advanceTimersByTimeAsync(CONFIG.SYNC_STATUS_READ_INTERVAL_MS);
    expect(fake.calls).toHaveLength(2);
    expect(useSyncStore.getState().status?.pending).toBe(0);

    // The system's word counts until the next answer, which is newer.
    noteSystemNetwork(false);
    expect(useSyncStore.getState().systemOffline).toBe(true);
    fake.emit('sync.changed', status(5));
    expect(useSyncStore.getState()).toMatchObject({ status: { pending: 5 }, systemOffline: false });
    expect(seen).toEqual([2, 0, 5]);

    stopReadingSyncStatus();
    expect(useSyncStore.getState().status).toBeNull();
    expect(fake.listening('sync.changed')).toBe(0);
    await vi.advanceTimersByTimeAsync(3 * CONFIG.SYNC_STATUS_READ_INTERVAL_MS);
    expect(fake.calls).toHaveLength(2); // no reading after sign-out
    stopListening();
  });
});
