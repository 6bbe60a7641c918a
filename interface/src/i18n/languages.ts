// The interface languages in menu order (with the country whose flag the menu shows), and the choice of the
// language at start.

import { CONFIG } from '../config/configuration';

export const LANGUAGES = [
  { code: 'en', label: 'English', dateLocale: 'en-US', flag: 'gb' },
  { code: 'ru', label: 'Русский', dateLocale: 'ru', flag: 'ru' },
  { code: 'es', label: 'Español', dateLocale: 'es', flag: 'es' },
  { code: 'fr', label: 'Français', dateLocale: 'fr', flag: 'fr' },
  { code: 'zh', label: '中文', dateLocale: 'zh-CN', flag: 'cn' },
  { code: 'tr', label: 'Türkçe', dateLocale: 'tr', flag: 'tr' },
  { code: 'de', label: 'Deutsch', dateLocale: 'de', flag: 'de' },
  { code: 'pt', label: 'Português', dateLocale: 'pt-BR', flag: 'br' },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]['code'];

export const DEFAULT_LANGUAGE: LanguageCode = 'en';
// The engine reads the same key to write the language onto the page it serves.
export const LANGUAGE_STORAGE_KEY = CONFIG.LANGUAGE_STORAGE_KEY;
export const LOCALE_CHANGE_EVENT = 'varlune:locale-change';

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === 'string' && LANGUAGES.some((language) => language.code === value);
}

export function dateLocaleOf(code: LanguageCode): string {
  return LANGUAGES.find((language) => language.code === code)?.dateLocale ?? 'en-US';
}

/**
 * The language at start: a valid stored code; else the system tag lower-cased when it is a code, else its part
 * before the first "-" when that is one, else English. `store` tells whether the result must be written back
 * (the stored value was missing or invalid).
 */
export function startLanguage(stored: string | null, systemTag: string | undefined): { code: LanguageCode; store: boolean } {
  if (isLanguageCode(stored)) return { code: stored, store: false };
  const tag = (systemTag ?? '').toLowerCase();
  if (isLanguageCode(tag)) return { code: tag, store: true };
  const primary = tag.split('-')[0];
  if (isLanguageCode(primary)) return { code: primary, store: true };
  return { code: DEFAULT_LANGUAGE, store: true };
}
