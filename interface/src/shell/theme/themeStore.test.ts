// The appearance: what a choice resolves to, and "system" following the operating system while the program runs.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resolveAppearance, setThemeChoice, startTheme, useThemeStore } from './themeStore';
import type { KeyValueStore } from '../../stores/keyValueStore';

function fakeSystem(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    switchTo(next: boolean) {
      dark = next;
      for (const listener of listeners) listener();
    },
  };
}

function storage(stored: string | null): KeyValueStore & { values: Map<string, string> } {
  const values = new Map<string, string>(stored === null ? [] : [['theme', stored]]);
  return { values, get: async (key) => values.get(key) ?? null, set: async (key, value) => void values.set(key, value) };
}

describe('appearance', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    { choice: 'light', dark: true, appearance: 'light' },
    { choice: 'dark', dark: false, appearance: 'dark' },
    { choice: 'system', dark: true, appearance: 'dark' },
    { choice: 'system', dark: false, appearance: 'light' },
  ] as const)('$choice with a dark system $dark is $appearance', ({ choice, dark, appearance }) => {
    expect(resolveAppearance(choice, dark)).toBe(appearance);
  });

  it('follows the system on "system" without a restart, and stops following an explicit choice', async () => {
    const system = fakeSystem(false);
    const kept = storage(null);
    const stop = startTheme(kept);
    await vi.waitFor(() => expect(useThemeStore.getState().choice).toBe('system'));
    expect(document.documentElement.dataset.theme).toBe('light');
    system.switchTo(true);
    expect(document.documentElement.dataset.theme).toBe('dark');

    await setThemeChoice('light', kept);
    system.switchTo(false);
    system.switchTo(true);
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(kept.values.get('theme')).toBe('light');
    stop();
  });
});
