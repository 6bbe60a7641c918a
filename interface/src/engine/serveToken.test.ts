import { afterEach, describe, expect, it } from 'vitest';
import { borrowServeToken, shareServeToken, takeServeToken } from './serveToken';

const TOKEN = 'cd'.repeat(32);

afterEach(() => {
  window.sessionStorage.clear();
});

describe('a tab without the serve token', () => {
  it('waits no longer than it is told when no tab of the server is open', async () => {
    const started = Date.now();
    await expect(borrowServeToken(window, 50)).resolves.toBe(false);
    expect(Date.now() - started).toBeLessThan(1000);
    expect(takeServeToken(window)).toBeNull();
  });

  it('borrows the token of an open tab and keeps it for its reloads', async () => {
    const stopSharing = shareServeToken(TOKEN);
    try {
      await expect(borrowServeToken(window, 2000)).resolves.toBe(true);
      expect(takeServeToken(window)).toBe(TOKEN);
    } finally {
      stopSharing();
    }
  });
});
