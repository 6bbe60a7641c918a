// The appearance: the writer's choice ("light", "dark" or "system", kept under "theme" in the local key-value store)
// and what it resolves to. "system" follows the operating system's dark-mode preference while the program runs.
//
// The key-value store answers over the bridge, which is too late for the first paint. So the program writes the
// stored choice onto the page it serves (data-theme-choice on <html>), where an inline script in the page's head
// resolves it before anything is drawn; the last choice is also mirrored in the page's own storage for a page
// that comes from elsewhere (the development server, the offline cache). The key-value store stays the truth: its
// answer corrects both.
import { create } from 'zustand';
import { CONFIG } from '../../config/configuration';
import type { KeyValueStore } from '../../stores/keyValueStore';

export type ThemeChoice = 'light' | 'dark' | 'system';
export type Appearance = 'light' | 'dark';

// The engine reads the same key to write the choice onto the page it serves.
export const THEME_KEY = CONFIG.THEME_STORAGE_KEY;
// Also read by the inline script of index.html, which cannot import it.
const MIRROR_KEY = 'varlune_theme';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function isThemeChoice(value: unknown): value is ThemeChoice {
  return value === 'light' || value === 'dark' || value === 'system';
}

export function resolveAppearance(choice: ThemeChoice, systemPrefersDark: boolean): Appearance {
  if (choice === 'system') return systemPrefersDark ? 'dark' : 'light';
  return choice;
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches;
}

/** Sets the appearance on <html> without animating anything that reads the colours. */
export function applyAppearance(appearance: Appearance, root: HTMLElement = document.documentElement): void {
  if (root.dataset.theme === appearance) return;
  root.classList.add('theme-switching');
  root.dataset.theme = appearance;
  // One forced style pass with transitions off, then transitions come back.
  void getComputedStyle(root).opacity;
  requestAnimationFrame(() => root.classList.remove('theme-switching'));
}

function readMirror(): ThemeChoice {
  try {
    const value = window.localStorage.getItem(MIRROR_KEY);
    return isThemeChoice(value) ? value : 'system';
  } catch {
    return 'system';
  }
}

function writeMirror(choice: ThemeChoice): void {
  try {
    window.localStorage.setItem(MIRROR_KEY, choice);
  } catch {
    // Storage refused (private mode): the key-value store still keeps the choice.
  }
}

interface ThemeState {
  choice: ThemeChoice;
  appearance: Appearance;
}

export const useThemeStore = create<ThemeState>()(() => ({ choice: 'system', appearance: 'light' }));

function show(choice: ThemeChoice): void {
  const appearance = resolveAppearance(choice, systemPrefersDark());
  useThemeStore.setState({ choice, appearance });
  applyAppearance(appearance);
}

/**
 * Before the first render: the choice the program wrote onto the page when it served it (the page's inline script
 * has already applied it), else the mirrored one, resolved against the system preference.
 */
export function applyInitialTheme(): void {
  const served = document.documentElement.getAttribute('data-theme-choice');
  const choice = isThemeChoice(served) ? served : readMirror();
  const appearance = resolveAppearance(choice, systemPrefersDark());
  useThemeStore.setState({ choice, appearance });
  document.documentElement.dataset.theme = appearance;
}

/** Reads the stored choice and follows the system preference; returns the teardown. */
export function startTheme(storage: KeyValueStore): () => void {
  let cancelled = false;
  void storage.get(THEME_KEY).then((stored) => {
    if (cancelled) return;
    const choice = isThemeChoice(stored) ? stored : 'system';
    writeMirror(choice);
    show(choice);
  });
  if (typeof window.matchMedia !== 'function') return () => undefined;
  const query = window.matchMedia(DARK_QUERY);
  const follow = () => {
    if (useThemeStore.getState().choice === 'system') show('system');
  };
  query.addEventListener('change', follow);
  return () => {
    cancelled = true;
    query.removeEventListener('change', follow);
  };
}

/** The theme menu's choice: shown at once and kept under "theme". */
export async function setThemeChoice(choice: ThemeChoice, storage: KeyValueStore): Promise<void> {
  writeMirror(choice);
  show(choice);
  await storage.set(THEME_KEY, choice).catch((error: unknown) => console.error('[Theme] Failed to store the theme:', error));
}
