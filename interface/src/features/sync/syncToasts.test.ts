// The sync toasts as the writer reads them: a failed item with its reason (or the fallback), a conflict with the way
// to the kept text, and the first sync that failed (later ones stay quiet).
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast as sonner } from 'sonner';
import { announceConflict, announceFailure, announceFullSync } from './syncToasts';

vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));

const item = { id: 'q1', collection: 'scenes', recordId: 'scene-1', operation: 'create' as const, retryCount: 5, createdAt: 1 };

describe('sync toasts', () => {
  beforeEach(() => vi.clearAllMocks());

  it.each([
    ['the server said why', 'fk_error: script missing', 'fk_error: script missing'],
    ['no reason known', 'Unknown error', 'Failed to sync after multiple attempts'],
    ['an empty reason', '  ', 'Failed to sync after multiple attempts'],
  ])('a failed item, %s', (_what, error, description) => {
    announceFailure({ ...item, error });
    expect(sonner.error).toHaveBeenCalledWith('Sync failed: scenes', expect.objectContaining({ description, duration: 8000 }));
  });

  it('a conflict on a script kept as a version offers its history; other records only say who won', () => {
    announceConflict({ collection: 'scripts', recordId: 's1', title: 'Pilot', versionId: 'v9' });
    const [title, options] = vi.mocked(sonner.warning).mock.calls[0]!;
    expect(title).toBe('Edited on another device: Pilot');
    expect(options).toMatchObject({
      description: "The other device's text was kept; yours is saved in the version history.",
      action: { label: 'Show history' },
    });
    announceConflict({ collection: 'notes', recordId: 'n1' });
    expect(vi.mocked(sonner.warning).mock.calls[1]).toEqual([
      'Edited on another device',
      expect.objectContaining({ description: "The other device's changes were kept.", action: undefined }),
    ]);
  });

  it.each([
    [{ phase: 'failed', initial: true }, 1],
    [{ phase: 'failed', initial: false }, 0],
    [{ phase: 'completed', initial: true }, 0],
  ] as const)('full sync %j: %i toast', (event, toasts) => {
    announceFullSync(event);
    expect(sonner.warning).toHaveBeenCalledTimes(toasts);
    if (toasts > 0) expect(sonner.warning).toHaveBeenCalledWith('Cloud sync unavailable. Using local data.', undefined);
  });
});
