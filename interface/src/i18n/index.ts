// The localisation layer: every text the writer sees comes through here.
export { LocaleProvider, onLocaleChange, startInterfaceLocale, useClientLocale, useT } from './LocaleProvider';
export { t } from './localeStore';
export { LANGUAGES, type LanguageCode } from './languages';
export { formatRelativeTime } from './relativeTime';
export type { Namespace, TextKey } from './textKeys';
