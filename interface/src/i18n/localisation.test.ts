// The localisation rules: the language at start, missing texts, and switching.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { english } from './en';
import { startLanguage } from './languages';
import { loadTable, resetLocaleStart, setLocale, setTableLoaders, startLocale, t, useLocaleStore } from './localeStore';
import { translate } from './translate';
import type { KeyValueStore } from '../stores/keyValueStore';

function memoryStorage(): KeyValueStore & { writes: [string, string][] } {
  const writes: [string, string][] = [];
  return { writes, get: async () => null, set: async (key, value) => void writes.push([key, value]) };
}

describe('language at start', () => {
  it.each([
    { stored: null, system: 'pt-BR', code: 'pt', store: true },
    { stored: null, system: 'en-GB', code: 'en', store: true },
    { stored: null, system: 'ja', code: 'en', store: true },
    { stored: 'xx', system: 'zh-CN', code: 'zh', store: true },
    { stored: 'de', system: 'fr-FR', code: 'de', store: false },
  ])('stored $stored, system $system -> $code', ({ stored, system, code, store }) => {
    expect(startLanguage(stored, system)).toEqual({ code, store });
  });
});

describe('texts', () => {
  afterEach(() => {
    setTableLoaders({});
    useLocaleStore.setState({ locale: 'en', table: english });
  });

  it('shows the key itself for a missing or empty text, and the text otherwise', () => {
    expect(t('mainSidebar.header.createNewProject')).toBe('Create new project');
    expect(t('scriptToolbar.layout.editorOnly')).toBe('Editor Only');
    expect(translate({ a: { b: '' } }, 'a.b')).toBe('a.b');
    expect(translate(english, 'mainSidebar.nothing.here')).toBe('mainSidebar.nothing.here');
    expect(translate(english, 'mainSidebar')).toBe('mainSidebar');
  });

  it('loads a language once for concurrent requests, switches with one event, and ignores the current language', async () => {
    const loader = vi.fn(async () => ({ common: { cancel: 'Abbrechen' } }));
    setTableLoaders({ de: loader });
    const events: string[] = [];
    const listener = (event: Event) => events.push((event as CustomEvent<string>).detail);
    window.addEventListener('varlune:locale-change', listener);
    const storage = memoryStorage();
    await Promise.all([loadTable('de'), setLocale('de', storage), setLocale('de', storage)]);
    await setLocale('de', storage);
    window.removeEventListener('varlune:locale-change', listener);
    expect(loader).toHaveBeenCalledTimes(1);
    expect(t('common.cancel')).toBe('Abbrechen');
    expect(t('common.save')).toBe('common.save'); // no fallback to English
    expect(events).toEqual(['de']);
    expect(storage.writes).toEqual([['varlune_lang', 'de']]);
  });

  it('keeps the current language when a table cannot be loaded', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    setTableLoaders({ fr: async () => Promise.reject(new Error('offline')) });
    await setLocale('fr', memoryStorage());
    expect(useLocaleStore.getState().locale).toBe('en');
    expect(errors).toHaveBeenCalledWith('[LocaleProvider] Failed to switch locale:', expect.any(Error));
    errors.mockRestore();
  });
});

describe('start', () => {
  afterEach(() => {
    setTableLoaders({});
    resetLocaleStart();
    useLocaleStore.setState({ locale: 'en', table: english });
  });

  it('takes the language the page was served in without asking the store, and starts only once', async () => {
    setTableLoaders({ de: async () => ({ common: { save: 'Speichern' } }), fr: async () => ({}) });
    const storage = { get: vi.fn(async () => 'fr'), set: vi.fn(async () => undefined) };
    await startLocale(storage, 'en-US', 'de');
    await startLocale(storage, 'en-US', 'fr');
    expect(useLocaleStore.getState().locale).toBe('de');
    expect(t('common.save')).toBe('Speichern');
    expect(storage.get).not.toHaveBeenCalled();
  });

  it('without a served language, reads the store, detects when it is empty, and keeps the result', async () => {
    setTableLoaders({ pt: async () => ({ common: { save: 'Salvar' } }) });
    const storage = memoryStorage();
    await startLocale(storage, 'pt-BR', null);
    expect(useLocaleStore.getState().locale).toBe('pt');
    expect(storage.writes).toEqual([['varlune_lang', 'pt']]);
  });
});
