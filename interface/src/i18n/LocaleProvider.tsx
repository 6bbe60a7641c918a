// Holds the current language for the whole interface: chooses it at start, re-reads it when another holder changes
// it ("varlune:locale-change"), and gives components the text function.
import { useCallback, useEffect, useMemo, type JSX, type ReactNode } from 'react';
import { bridgeKeyValueStore, type KeyValueStore } from '../stores/keyValueStore';
import { LOCALE_CHANGE_EVENT, type LanguageCode } from './languages';
import { setLocale, startLocale, useLocaleStore } from './localeStore';
import type { TextKey } from './textKeys';
import { translate } from './translate';

const defaultStorage = bridgeKeyValueStore();

export function LocaleProvider({ children, storage = defaultStorage }: { children: ReactNode; storage?: KeyValueStore }): JSX.Element {
  const locale = useLocaleStore((state) => state.locale);
  useEffect(() => {
    void startLocale(storage, navigator.language);
  }, [storage]);
  // The page's own language follows the interface's (screen readers, hyphenation, the choice of CJK glyphs).
  useEffect(() => {
    document.documentElement.lang = locale;
  }, [locale]);
  return <>{children}</>;
}

/** The start language settled before the first render (main.tsx awaits it). */
export function startInterfaceLocale(storage: KeyValueStore = defaultStorage): Promise<void> {
  return startLocale(storage, navigator.language, document.documentElement.getAttribute('lang'));
}

/** The language in use and the way to change it. */
export function useClientLocale(): { locale: LanguageCode; setLocale: (code: LanguageCode) => Promise<void> } {
  const locale = useLocaleStore((state) => state.locale);
  const change = useCallback((code: LanguageCode) => setLocale(code, defaultStorage), []);
  return { locale, setLocale: change };
}

/** The text function of the language in use; components re-render when the language changes. */
export function useT(): (key: TextKey) => string {
  const table = useLocaleStore((state) => state.table);
  return useMemo(() => (key: TextKey) => translate(table, key), [table]);
}

/** Runs `listener` whenever the language changes (for holders outside React, such as the page title). */
export function onLocaleChange(listener: (code: LanguageCode) => void): () => void {
  const handler = (event: Event) => listener((event as CustomEvent<LanguageCode>).detail);
  window.addEventListener(LOCALE_CHANGE_EVENT, handler);
  return () => window.removeEventListener(LOCALE_CHANGE_EVENT, handler);
}
