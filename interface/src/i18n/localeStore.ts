// The language in use and its text table. Tables other than English load on first need (one load per language
// shared by concurrent requests; a failed load can be tried again); until the wanted table is present the interface
// keeps the language it shows.
import { create } from 'zustand';
import { english } from './en';
import {
  DEFAULT_LANGUAGE,
  LANGUAGE_STORAGE_KEY,
  LOCALE_CHANGE_EVENT,
  isLanguageCode,
  startLanguage,
  type LanguageCode,
} from './languages';
import type { TextKey, TextTable } from './textKeys';
import { translate } from './translate';
import type { KeyValueStore } from '../stores/keyValueStore';

type TableLoader = () => Promise<TextTable>;

/** Every language folder beside en/ (one JSON file per namespace), found at build time and loaded on demand. */
function bundledLoaders(): Partial<Record<LanguageCode, TableLoader>> {
  const files = import.meta.glob<TextTable>(['./*/*.json', '!./en/*.json'], { import: 'default' });
  const byLanguage = new Map<string, [string, () => Promise<TextTable>][]>();
  for (const [path, load] of Object.entries(files)) {
    const match = /^\.\/([a-z]+)\/(\w+)\.json$/.exec(path);
    if (match === null) continue;
    const list = byLanguage.get(match[1]!) ?? [];
    list.push([match[2]!, load]);
    byLanguage.set(match[1]!, list);
  }
  const loaders: Partial<Record<LanguageCode, TableLoader>> = {};
  for (const [code, namespaces] of byLanguage) {
    if (!isLanguageCode(code)) continue;
    loaders[code] = async () =>
      Object.fromEntries(await Promise.all(namespaces.map(async ([name, load]) => [name, await load()] as const)));
  }
  return loaders;
}

interface LocaleState {
  locale: LanguageCode;
  table: TextTable;
}

export const useLocaleStore = create<LocaleState>()(() => ({ locale: DEFAULT_LANGUAGE, table: english }));

let loaders = bundledLoaders();
const loading = new Map<LanguageCode, Promise<TextTable>>();
const loaded = new Map<LanguageCode, TextTable>([[DEFAULT_LANGUAGE, english]]);

/** Replaces the table loaders (tests). */
export function setTableLoaders(next: Partial<Record<LanguageCode, TableLoader>>): void {
  loaders = next;
  loading.clear();
  loaded.clear();
  loaded.set(DEFAULT_LANGUAGE, english);
}

export function loadTable(code: LanguageCode): Promise<TextTable> {
  const ready = loaded.get(code);
  if (ready !== undefined) return Promise.resolve(ready);
  let running = loading.get(code);
  if (running === undefined) {
    const loader = loaders[code];
    running = (loader === undefined ? Promise.reject(new Error(`no text table for "${code}"`)) : loader()).then(
      (table) => {
        loaded.set(code, table);
        loading.delete(code);
        return table;
      },
      (error: unknown) => {
        loading.delete(code); // a failed load can be tried again
        throw error;
      },
    );
    loading.set(code, running);
  }
  return running;
}

/** The text for a key in the language in use. */
export function t(key: TextKey): string {
  return translate(useLocaleStore.getState().table, key);
}

/** Switches the language once its table is present; nothing when it is already current. */
export async function setLocale(code: LanguageCode, storage: KeyValueStore): Promise<void> {
  if (useLocaleStore.getState().locale === code) return;
  let table: TextTable;
  try {
    table = await loadTable(code);
  } catch (error) {
    console.error('[LocaleProvider] Failed to switch locale:', error);
    return;
  }
  // A second request for the same language may have finished first.
  if (useLocaleStore.getState().locale === code) return;
  useLocaleStore.setState({ locale: code, table });
  await storage.set(LANGUAGE_STORAGE_KEY, code).catch(() => undefined);
  window.dispatchEvent(new CustomEvent(LOCALE_CHANGE_EVENT, { detail: code }));
}

// How long the first render waits for the stored language before it goes on with the detected one.
const START_WAIT_MS = 500;

let started: Promise<void> | null = null;

/**
 * The language at start, once per page: the language the program wrote onto the page when it served it (the stored
 * one), else the stored or detected one read over the bridge; its table is loaded before this settles, so the first
 * render is already in that language. A store that does not answer within the page-start wait counts as empty.
 */
export function startLocale(storage: KeyValueStore, systemTag: string | undefined, served: string | null = null): Promise<void> {
  started ??= (async () => {
    let code: LanguageCode;
    if (isLanguageCode(served)) {
      code = served;
    } else {
      const stored = await Promise.race([
        storage.get(LANGUAGE_STORAGE_KEY),
        new Promise<null>((resolve) => setTimeout(() => resolve(null), START_WAIT_MS)),
      ]);
      const start = startLanguage(stored, systemTag);
      code = start.code;
      if (start.store) await storage.set(LANGUAGE_STORAGE_KEY, code).catch(() => undefined);
    }
    if (code === useLocaleStore.getState().locale) return;
    try {
      const table = await loadTable(code);
      useLocaleStore.setState({ locale: code, table });
    } catch (error) {
      console.error('[LocaleProvider] Failed to load locale bundle:', error);
    }
  })();
  return started;
}

/** Forgets the start (tests). */
export function resetLocaleStart(): void {
  started = null;
}
