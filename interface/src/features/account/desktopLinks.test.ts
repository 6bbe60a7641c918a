import { describe, expect, it, vi } from 'vitest';
import type { EngineBridge, EventListener } from '../../engine/bridgeTypes';
import { desktopLinkTarget, followDesktopLinks } from './desktopLinks';

describe('links the desktop window hands over', () => {
  it.each([
    [{ target: '/auth/callback?token=a&type=signup#access_token=b' }, '/auth/callback?token=a&type=signup#access_token=b'],
    [{ target: '/auth/callback' }, '/auth/callback'],
    [{ target: '/auth/callbacks' }, null],
    [{ target: '/settings' }, null],
    [{ target: 'https://example.com/auth/callback' }, null],
    [{ target: 42 }, null],
    [null, null],
  ])('%j opens %s', (data, expected) => {
    expect(desktopLinkTarget(data)).toBe(expected);
  });

  it('saves what is pending before it leaves for the callback page', async () => {
    let deliver: EventListener = () => undefined;
    const bridge = { subscribe: (_event: string, listener: EventListener) => ((deliver = listener), () => undefined) };
    const order: string[] = [];
    const page = {
      varluneBeforeClose: vi.fn(async () => {
        await Promise.resolve();
        order.push('saved');
      }),
      location: { assign: vi.fn((to: string) => order.push(`opened ${to}`)) },
    };
    followDesktopLinks(bridge as unknown as EngineBridge, page as unknown as Window);
    deliver({ target: '/settings' });
    deliver({ target: '/auth/callback?type=recovery' });
    await vi.waitFor(() => expect(page.location.assign).toHaveBeenCalled());
    expect(order).toEqual(['saved', 'opened /auth/callback?type=recovery']);
  });
});
