// The writer's key bindings for the whole application: the platform, the binding of every shortcut action, whether
// the user's stored map has been loaded, and the handlers features register for their actions.
//
// Invariants:
// 1. Until the user's preferences have loaded the platform defaults are in force and nothing is written.
// 2. A stored map is applied entry by entry over the defaults; an entry that is not a valid binding keeps the default.
// 3. A binding is set only when it passes the availability check (not reserved, not used by another action). A
//    row's reset passes it too (a default the writer has since given to another action stays refused, or two
//    actions would share one key and the later one never run); resetting everything cannot conflict.
// 4. The map is written only through the UI store's preferences record (one place holds it: this store).
import { create } from 'zustand';
import {
  CLEARED_BINDING,
  isReserved,
  normalisedForm,
  pressMatches,
  type KeyPress,
  type Modifier,
  type ShortcutBinding,
} from './shortcuts/keyBindings';
import {
  defaultBinding,
  defaultBindings,
  isShortcutActionId,
  SHORTCUT_ACTIONS,
  shortcutAction,
  type Platform,
  type ShortcutAction,
  type ShortcutActionId,
  type ShortcutMap,
} from './shortcuts/shortcutActions';
import { linkUIStore } from './uiStoreLinks';

export type { ShortcutActionId, ShortcutMap, Platform } from './shortcuts/shortcutActions';
export type { ShortcutBinding } from './shortcuts/keyBindings';

/** What a handler answers: done, or why it could not run (logged, and the key goes on). */
export type ShortcutOutcome = { success: true } | { success: false; error: string };
export type ShortcutHandler = () => ShortcutOutcome;

export type Availability =
  | { available: true }
  | { available: false; reason: 'reserved' }
  | { available: false; reason: 'conflict'; actionId: ShortcutActionId };

export function detectPlatform(): Platform {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  const reported = (nav as { userAgentData?: { platform?: string } } | undefined)?.userAgentData?.platform ?? '';
  const text = `${reported} ${nav?.platform ?? ''} ${nav?.userAgent ?? ''}`;
  if (/Mac/i.test(text) && !/iPhone|iPad/i.test(text)) return 'mac';
  if (/Linux|X11|CrOS/i.test(text)) return 'linux';
  return 'windows';
}

const MODIFIERS: readonly string[] = ['ctrl', 'alt', 'shift', 'meta'];

function validBinding(value: unknown): ShortcutBinding | null {
  if (typeof value !== 'object' || value === null) return null;
  const { key, modifiers, enabled } = value as Record<string, unknown>;
  if (typeof key !== 'string' || typeof enabled !== 'boolean' || !Array.isArray(modifiers)) return null;
  if (!modifiers.every((modifier) => typeof modifier === 'string' && MODIFIERS.includes(modifier))) return null;
  if (enabled && key === '') return null;
  return { key: [...key].length === 1 ? key.toLowerCase() : key, modifiers: modifiers as Modifier[], enabled };
}

/** The defaults overlaid by a stored map entry by entry; null when the text is not JSON of an object. */
export function mergeStoredMap(platform: Platform, text: string): ShortcutMap | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.warn('[ShortcutsStore] Failed to parse saved shortcuts:', error);
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    console.warn('[ShortcutsStore] Failed to parse saved shortcuts:', 'not a map');
    return null;
  }
  const bindings = defaultBindings(platform);
  for (const [id, value] of Object.entries(parsed)) {
    const binding = validBinding(value);
    if (isShortcutActionId(id) && binding !== null) bindings[id] = binding;
  }
  return bindings;
}

export function checkAvailability(bindings: ShortcutMap, actionId: ShortcutActionId, binding: ShortcutBinding): Availability {
  const form = normalisedForm(binding);
  if (form === '') return { available: true };
  if (isReserved(binding)) return { available: false, reason: 'reserved' };
  const other = SHORTCUT_ACTIONS.find((entry) => entry.id !== actionId && normalisedForm(bindings[entry.id]) === form);
  return other === undefined ? { available: true } : { available: false, reason: 'conflict', actionId: other.id };
}

/** The first action, in table order, whose binding the press triggers. */
export function matchingAction(bindings: ShortcutMap, press: KeyPress): ShortcutAction | null {
  return SHORTCUT_ACTIONS.find((entry) => pressMatches(press, bindings[entry.id])) ?? null;
}

export interface ShortcutsState {
  platform: Platform;
  bindings: ShortcutMap;
  loaded: boolean;
  userId: string | null;
  /** The action whose binding the settings page is recording, or null. */
  recording: ShortcutActionId | null;
  /** The user's preferences arrived: their stored map (null when none) replaces the defaults entry by entry. */
  load(userId: string, stored: string | null): void;
  /** Sets a binding after the availability check; false (and a warning) when refused. */
  setBinding(actionId: ShortcutActionId, binding: ShortcutBinding): boolean;
  clearBinding(actionId: ShortcutActionId): void;
  /** Restores the platform default after the same check; says why when refused. */
  resetBinding(actionId: ShortcutActionId): Availability;
  resetAll(): void;
  setRecording(actionId: ShortcutActionId | null): void;
  /** The JSON text of the whole map as stored in the preferences. */
  exportMap(): string;
}

export interface ShortcutsStoreOptions {
  platform?: Platform;
  /** Writes the preferences (the UI store's save, which reads the map back through its link). */
  persist?: () => void;
}

export function createShortcutsStore(options: ShortcutsStoreOptions = {}) {
  const platform = options.platform ?? detectPlatform();
  return create<ShortcutsState>()((set, get) => {
    const changed = (bindings: ShortcutMap): void => {
      set({ bindings });
      const state = get();
      if (state.loaded && state.userId !== null) options.persist?.();
    };
    const apply = (actionId: ShortcutActionId, binding: ShortcutBinding): Availability => {
      const { bindings } = get();
      const availability = checkAvailability(bindings, actionId, binding);
      if (!availability.available) {
        const form = normalisedForm(binding);
        if (availability.reason === 'reserved') console.warn(`[ShortcutsStore] Cannot use reserved shortcut: ${form}`);
        else console.warn(`[ShortcutsStore] Shortcut conflict: ${form} is used by ${availability.actionId}`);
        return availability;
      }
      changed({ ...bindings, [actionId]: { ...binding, modifiers: [...binding.modifiers] } });
      return availability;
    };
    return {
      platform,
      bindings: defaultBindings(platform),
      loaded: false,
      userId: null,
      recording: null,
      load: (userId, stored) => {
        const merged = stored === null ? null : mergeStoredMap(platform, stored);
        set({ userId, loaded: true, bindings: merged ?? defaultBindings(platform) });
      },
      setBinding: (actionId, binding) => apply(actionId, binding).available,
      clearBinding: (actionId) => changed({ ...get().bindings, [actionId]: { ...CLEARED_BINDING, modifiers: [] } }),
      resetBinding: (actionId) => apply(actionId, defaultBinding(shortcutAction(actionId), platform)),
      resetAll: () => changed(defaultBindings(platform)),
      setRecording: (actionId) => set({ recording: actionId }),
      exportMap: () => JSON.stringify(get().bindings),
    };
  });
}

export type ShortcutsStoreApi = ReturnType<typeof createShortcutsStore>;

// The UI store writes the record; it is imported lazily to keep this store free of the UI store's start-up.
let persistPreferences: () => void = () => undefined;

export const useShortcutsStore = createShortcutsStore({ persist: () => persistPreferences() });

/** What the store follows of the UI store's preferences road. */
export interface PreferencesRoad {
  getState(): { currentUserId: string | null; preferencesLoaded: boolean; preferencesLoadFailed: boolean; savePreferences(): void };
  subscribe(listener: (state: ReturnType<PreferencesRoad['getState']>) => void): () => void;
}

/**
 * Links the store into the UI store's preferences road: a load fills it, saving reads it back. The road also
 * changes users without a load (signing in or out keeps the settings in use under the new user): the store then
 * follows the user with its bindings. A failed load leaves the defaults in force and the tab usable, but nothing is
 * stored (the UI store writes no preferences it could not read).
 */
export function linkShortcutsToPreferences(road: PreferencesRoad, store: ShortcutsStoreApi = useShortcutsStore): () => void {
  persistPreferences = () => road.getState().savePreferences();
  const unlink = linkUIStore({
    keyboardShortcuts: () => (store.getState().loaded ? store.getState().exportMap() : null),
    preferencesLoaded: (userId, stored) => store.getState().load(userId, stored),
  });
  const unfollow = road.subscribe((ui) => {
    const current = store.getState();
    if (ui.preferencesLoadFailed && !current.loaded) store.setState({ loaded: true, userId: null });
    else if (ui.preferencesLoaded && current.loaded && ui.currentUserId !== current.userId) store.setState({ userId: ui.currentUserId });
  });
  return () => {
    unfollow();
    unlink();
  };
}

// Handlers ------------------------------------------------------------------------------------------------------------

const handlers = new Map<ShortcutActionId, ShortcutHandler>();

/**
 * Gives an action its effect. The feature that owns the action registers here (the editor commands, the UI toggles,
 * the project dialogs, notes...); the latest registration wins and the returned function removes it again.
 */
export function registerShortcutHandler(actionId: ShortcutActionId, handler: ShortcutHandler): () => void {
  handlers.set(actionId, handler);
  return () => {
    if (handlers.get(actionId) === handler) handlers.delete(actionId);
  };
}

export function registerShortcutHandlers(entries: Partial<Record<ShortcutActionId, ShortcutHandler>>): () => void {
  const removals = Object.entries(entries).map(([id, handler]) =>
    registerShortcutHandler(id as ShortcutActionId, handler as ShortcutHandler),
  );
  return () => removals.forEach((remove) => remove());
}

/** Runs an action's handler; an action nobody has registered does not execute. */
export function runShortcutAction(actionId: ShortcutActionId, scope: 'global' | 'editor'): ShortcutOutcome {
  const handler = handlers.get(actionId);
  if (handler === undefined) return { success: false, error: scope === 'global' ? 'Unknown global action' : 'Unknown editor action' };
  return handler();
}
