import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  checkAvailability,
  createShortcutsStore,
  linkShortcutsToPreferences,
  matchingAction,
  mergeStoredMap,
  registerShortcutHandler,
  type ShortcutMap,
} from './ShortcutsStore';
import { bindingOfPress, displayForm, RESERVED_COMBINATIONS, type KeyPress } from './shortcuts/keyBindings';
import { defaultBindings, SHORTCUT_ACTIONS } from './shortcuts/shortcutActions';
import { dispatchShortcut, registerGlobalShortcutDispatcher } from './shortcuts/shortcutDispatch';
import { uiStoreLinks } from './uiStoreLinks';

interface PressInit {
  key: string;
  code: string;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
  meta?: boolean;
  altGraph?: boolean;
  repeat?: boolean;
  composing?: boolean;
}

function press(init: PressInit): KeyPress {
  return {
    key: init.key,
    code: init.code,
    ctrlKey: init.ctrl ?? false,
    altKey: init.alt ?? false,
    shiftKey: init.shift ?? false,
    metaKey: init.meta ?? false,
    repeat: init.repeat ?? false,
    isComposing: init.composing ?? false,
    getModifierState: (name: string) => name === 'AltGraph' && init.altGraph === true,
  };
}

const linux = defaultBindings('linux');

afterEach(() => vi.restoreAllMocks());

describe('matching a key press', () => {
  it.each<{ name: string; press: PressInit; action: string | null }>([
    { name: 'Alt+1 formats a heading', press: { key: '1', code: 'Digit1', alt: true }, action: 'formatHeading' },
    { name: 'Alt+Shift+1 types "!" and still applies level 1', press: { key: '!', code: 'Digit1', alt: true, shift: true }, action: 'applyOutlineLevel1' },
    { name: 'AZERTY Alt+Shift+1 gives "1" and applies level 1', press: { key: '1', code: 'Digit1', alt: true, shift: true }, action: 'applyOutlineLevel1' },
    { name: 'AZERTY Alt+3 types a quote and still formats action', press: { key: '"', code: 'Digit3', alt: true }, action: 'formatAction' },
    { name: 'Alt+Shift+0 removes the outline', press: { key: ')', code: 'Digit0', alt: true, shift: true }, action: 'removeOutline' },
    { name: 'Ctrl+Shift+Enter inserts a page break', press: { key: 'Enter', code: 'Enter', ctrl: true, shift: true }, action: 'insertPageBreak' },
    { name: 'letters ignore case', press: { key: 'P', code: 'KeyP', ctrl: true, alt: true, shift: true }, action: 'createProject' },
    { name: 'a Russian letter falls back to its physical key', press: { key: 'З', code: 'KeyP', ctrl: true, alt: true, shift: true }, action: 'createProject' },
    { name: 'a Greek letter falls back to its physical key', press: { key: 'β', code: 'KeyB', ctrl: true }, action: 'formatBold' },
    { name: 'extra modifiers do not match', press: { key: 'b', code: 'KeyB', ctrl: true, shift: true }, action: null },
    { name: 'missing modifiers do not match', press: { key: 'k', code: 'KeyK' }, action: null },
    { name: 'auto-repeat never fires', press: { key: '1', code: 'Digit1', alt: true, repeat: true }, action: null },
    { name: 'IME composition never fires', press: { key: 'b', code: 'KeyB', ctrl: true, composing: true }, action: null },
    { name: 'the IME process key never fires', press: { key: 'Process', code: 'KeyB', ctrl: true }, action: null },
  ])('$name', ({ press: init, action }) => {
    expect(matchingAction(linux, press(init))?.id ?? null).toBe(action);
  });

  it('uses Command for Ctrl on macOS, and Option faces of letter keys count as the letter', () => {
    const mac = defaultBindings('mac');
    expect(matchingAction(mac, press({ key: 'b', code: 'KeyB', meta: true }))?.id).toBe('formatBold');
    expect(matchingAction(mac, press({ key: 'b', code: 'KeyB', ctrl: true }))).toBeNull();
    expect(matchingAction(mac, press({ key: '∏', code: 'KeyP', meta: true, alt: true, shift: true }))?.id).toBe('createProject');
  });
});

// The characters AltGr types on the layouts of Polish, German and the interface languages, with the physical key.
const ALTGR_CHARACTERS: readonly [layout: string, key: string, code: string][] = [
  ...(['ą:KeyA', 'ć:KeyC', 'ę:KeyE', 'ł:KeyL', 'ń:KeyN', 'ó:KeyO', 'ś:KeyS', 'ź:KeyX', 'ż:KeyZ'] as const).map(
    (entry) => ['pl', ...entry.split(':')] as [string, string, string],
  ),
  ...(['@:KeyQ', '€:KeyE', 'µ:KeyM', '²:Digit2', '³:Digit3', '{:Digit7', '[:Digit8', ']:Digit9', '}:Digit0', '\\:Minus', '~:BracketRight', '|:IntlBackslash'] as const).map(
    (entry) => ['de', ...entry.split(':')] as [string, string, string],
  ),
  ...(['~:Digit2', '#:Digit3', '{:Digit4', '[:Digit5', '|:Digit6', '`:Digit7', '\\:Digit8', '^:Digit9', '@:Digit0', '€:KeyE'] as const).map(
    (entry) => ['fr', ...entry.split(':')] as [string, string, string],
  ),
  ...(['|:Digit1', '@:Digit2', '#:Digit3', '~:Digit4', '€:KeyE', '¬:Digit6', '[:BracketLeft', ']:BracketRight', '{:Quote', '}:Backslash'] as const).map(
    (entry) => ['es', ...entry.split(':')] as [string, string, string],
  ),
  ...(['@:Digit2', '£:Digit3', '§:Digit4', '{:Digit7', '[:Digit8', ']:Digit9', '}:Digit0', '€:KeyE'] as const).map(
    (entry) => ['pt', ...entry.split(':')] as [string, string, string],
  ),
  ...(['@:KeyQ', '€:KeyE', '₺:KeyT', 'æ:KeyA', 'ß:KeyS', '~:BracketRight', '<:IntlBackslash'] as const).map(
    (entry) => ['tr', ...entry.split(':')] as [string, string, string],
  ),
  ...(['₽:Digit8'] as const).map((entry) => ['ru', ...entry.split(':')] as [string, string, string]),
  ...(['á:KeyA', 'é:KeyE', 'í:KeyI', 'ó:KeyO', 'ú:KeyU', '€:Digit4'] as const).map(
    (entry) => ['en', ...entry.split(':')] as [string, string, string],
  ),
];

function physicalKey(code: string): string {
  return /^Key([A-Z])$/.exec(code)?.[1]?.toLowerCase() ?? /^Digit([0-9])$/.exec(code)?.[1] ?? code;
}

describe('AltGr characters are text', () => {
  it.each(ALTGR_CHARACTERS)('%s %s', (_layout, key, code) => {
    // A binding on Ctrl+Alt and the physical key, which a careless matcher would fire.
    const bindings: ShortcutMap = {
      ...linux,
      toggleScrollSync: { key: physicalKey(code), modifiers: ['ctrl', 'alt'], enabled: true },
    };
    const forms = [
      press({ key, code, altGraph: true }), // Linux: AltGr alone
      press({ key, code, ctrl: true, alt: true, altGraph: true }), // Windows: AltGr as Ctrl+Alt with its state
      press({ key, code, ctrl: true, alt: true }), // systems that drop the AltGraph state
    ];
    for (const form of forms) {
      expect(matchingAction(bindings, form)).toBeNull();
      expect(bindingOfPress(form)).toBeNull();
    }
  });

  it('still lets real Ctrl+Alt shortcuts through', () => {
    const bindings: ShortcutMap = { ...linux, toggleScrollSync: { key: '1', modifiers: ['ctrl', 'alt', 'shift'], enabled: true } };
    expect(matchingAction(bindings, press({ key: '!', code: 'Digit1', ctrl: true, alt: true, shift: true }))?.id).toBe('toggleScrollSync');
    expect(matchingAction(linux, press({ key: 'f', code: 'KeyF', ctrl: true, alt: true, shift: true }))?.id).toBe('toggleFocusMode');
  });
});

describe('display form', () => {
  it.each<[string, Parameters<typeof displayForm>[0], 'mac' | 'linux', string | null]>([
    ['Windows/Linux names', { key: 'enter', modifiers: ['shift', 'ctrl'], enabled: true }, 'linux', 'Ctrl+Shift+Enter'],
    ['macOS signs without separator', { key: 'Enter', modifiers: ['shift', 'meta'], enabled: true }, 'mac', '⇧⌘↵'],
    ['letters upper-cased, Win for meta', { key: 'k', modifiers: ['meta', 'alt'], enabled: true }, 'linux', 'Alt+Win+K'],
    ['arrows on every platform', { key: 'ArrowUp', modifiers: ['alt'], enabled: true }, 'mac', '⌥↑'],
    ['a cleared binding', { key: '', modifiers: [], enabled: false }, 'linux', null],
  ])('%s', (_name, binding, platform, expected) => {
    expect(displayForm(binding, platform)).toBe(expected);
  });
});

describe('the stored map and the availability check', () => {
  it('has 48 reserved combinations and defaults that use none of them', () => {
    expect(RESERVED_COMBINATIONS.size).toBe(48);
    for (const platform of ['linux', 'mac'] as const) {
      const bindings = defaultBindings(platform);
      for (const entry of SHORTCUT_ACTIONS) expect(checkAvailability(bindings, entry.id, bindings[entry.id])).toEqual({ available: true });
    }
  });

  it('overlays a stored map entry by entry and ignores broken entries and broken text', () => {
    const merged = mergeStoredMap(
      'linux',
      JSON.stringify({
        formatBold: { key: 'B', modifiers: ['alt'], enabled: true },
        formatItalic: { key: 'i', modifiers: ['hyper'], enabled: true },
        formatAction: { key: '', modifiers: [], enabled: false },
        unknownAction: { key: 'x', modifiers: [], enabled: true },
      }),
    );
    expect(merged?.formatBold).toEqual({ key: 'b', modifiers: ['alt'], enabled: true });
    expect(merged?.formatItalic).toEqual(linux.formatItalic);
    expect(merged?.formatUnderline).toEqual({ key: 'u', modifiers: ['ctrl'], enabled: true });
    expect(merged?.formatAction.enabled).toBe(false);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(mergeStoredMap('linux', '{not json')).toBeNull();
    expect(warn.mock.calls[0]?.[0]).toBe('[ShortcutsStore] Failed to parse saved shortcuts:');
  });

  it('refuses reserved and used combinations, writes only once loaded, and resets with the check', () => {
    const persist = vi.fn();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createShortcutsStore({ platform: 'linux', persist });
    const altB = { key: 'b', modifiers: ['alt' as const], enabled: true };
    expect(store.getState().setBinding('formatBold', altB)).toBe(true);
    expect(persist).not.toHaveBeenCalled(); // preferences not loaded yet
    store.getState().load('user-1', JSON.stringify({ toggleFocusMode: { key: '', modifiers: [], enabled: false } }));
    expect(store.getState().bindings.formatBold).toEqual(linux.formatBold);
    expect(store.getState().bindings.toggleFocusMode.enabled).toBe(false);

    expect(store.getState().setBinding('formatBold', { key: 't', modifiers: ['ctrl'], enabled: true })).toBe(false);
    expect(store.getState().setBinding('formatBold', { key: 'k', modifiers: ['ctrl'], enabled: true })).toBe(false);
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      '[ShortcutsStore] Cannot use reserved shortcut: ctrl+t',
      '[ShortcutsStore] Shortcut conflict: ctrl+k is used by openFloatingCommentInput',
    ]);
    expect(persist).not.toHaveBeenCalled();

    expect(store.getState().setBinding('formatBold', altB)).toBe(true);
    expect(JSON.parse(store.getState().exportMap()).formatBold).toEqual(altB);
    // Ctrl+B, Bold's default, goes to Italic: resetting Bold is refused rather than sharing the key.
    store.getState().setBinding('formatItalic', { key: 'b', modifiers: ['ctrl'], enabled: true });
    expect(store.getState().resetBinding('formatBold')).toEqual({ available: false, reason: 'conflict', actionId: 'formatItalic' });
    expect(store.getState().bindings.formatBold).toEqual(altB);
    store.getState().resetAll();
    expect(store.getState().bindings).toEqual(linux);
    expect(persist).toHaveBeenCalledTimes(3);
  });
});

describe('following the preferences road', () => {
  function road(initial: { currentUserId: string | null; preferencesLoaded: boolean; preferencesLoadFailed: boolean }) {
    let state = { ...initial, savePreferences: vi.fn() };
    const listeners = new Set<(value: typeof state) => void>();
    return {
      getState: () => state,
      subscribe: (listener: (value: typeof state) => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      set(partial: Partial<typeof initial>) {
        state = { ...state, ...partial };
        listeners.forEach((listener) => listener(state));
      },
    };
  }

  it('keeps the defaults and opens the tab after a failed load, and follows a sign-in with its bindings', () => {
    const store = createShortcutsStore({ platform: 'linux' });
    const preferences = road({ currentUserId: 'guest', preferencesLoaded: false, preferencesLoadFailed: false });
    const unlink = linkShortcutsToPreferences(preferences, store);
    preferences.set({ preferencesLoadFailed: true });
    expect(store.getState()).toMatchObject({ loaded: true, userId: null, bindings: linux });
    expect(uiStoreLinks().keyboardShortcuts()).toBe(JSON.stringify(linux));

    uiStoreLinks().preferencesLoaded('guest', JSON.stringify({ formatBold: { key: 'b', modifiers: ['alt'], enabled: true } }));
    preferences.set({ preferencesLoaded: true, preferencesLoadFailed: false, currentUserId: 'writer' });
    expect(store.getState().userId).toBe('writer');
    expect(store.getState().bindings.formatBold.modifiers).toEqual(['alt']);
    unlink();
  });
});

describe('routing', () => {
  it('the window route runs global actions, skips text fields and leaves editor actions alone', () => {
    const store = createShortcutsStore({ platform: 'linux' });
    const toggled = vi.fn(() => ({ success: true as const }));
    const bold = vi.fn(() => ({ success: true as const }));
    const removals = [registerShortcutHandler('togglePagination', toggled), registerShortcutHandler('formatBold', bold)];
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const stop = registerGlobalShortcutDispatcher(store);
    const fire = (target: EventTarget, init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event;
    };
    const pagination = { key: 'G', code: 'KeyG', ctrlKey: true, altKey: true, shiftKey: true };
    expect(fire(document.body, pagination).defaultPrevented).toBe(true);
    const note = document.body.appendChild(document.createElement('textarea'));
    expect(fire(note, pagination).defaultPrevented).toBe(false);
    expect(fire(document.body, { key: 'b', code: 'KeyB', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(toggled).toHaveBeenCalledTimes(1);
    expect(bold).not.toHaveBeenCalled();

    // The editor route runs editor actions only; one that cannot run lets the key go on.
    const event = new KeyboardEvent('keydown', { key: 'b', code: 'KeyB', ctrlKey: true, cancelable: true });
    expect(dispatchShortcut(store, event, 'editor')).toBe(true);
    expect(bold).toHaveBeenCalledTimes(1);
    removals.forEach((remove) => remove());
    const unhandled = new KeyboardEvent('keydown', { key: 'b', code: 'KeyB', ctrlKey: true, cancelable: true });
    expect(dispatchShortcut(store, unhandled, 'editor')).toBe(false);
    expect(unhandled.defaultPrevented).toBe(false);
    stop();
    note.remove();
  });
});
