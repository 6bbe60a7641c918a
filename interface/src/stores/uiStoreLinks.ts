// What the UIStore needs from stores that other features own (the script store's active script, the projects store's
// highlighted item, the shortcut store). The features link themselves in when they register; until then the UIStore
// works alone (no active script, no custom shortcuts).

export interface UIStoreLinks {
  /** The script store's active script id, written to the preferences as activeScriptId. */
  activeScriptId(): string | null;
  /** The exported custom shortcuts (JSON text) once the shortcut store has loaded, else null. */
  keyboardShortcuts(): string | null;
  /** Hands the loaded user and the stored custom shortcuts (null when none) to the shortcut store. */
  preferencesLoaded(userId: string, keyboardShortcuts: string | null): void;
  /** Leaving the script view: no script stays active... */
  clearActiveScript(): void;
  /** ...and no item of the project tree stays highlighted. */
  clearActiveItem(): void;
}

const unlinked: UIStoreLinks = {
  activeScriptId: () => null,
  keyboardShortcuts: () => null,
  preferencesLoaded: () => undefined,
  clearActiveScript: () => undefined,
  clearActiveItem: () => undefined,
};

let links: UIStoreLinks = { ...unlinked };

/** Links (or replaces) some of the UIStore's neighbours; returns a function that undoes it. */
export function linkUIStore(partial: Partial<UIStoreLinks>): () => void {
  const previous = links;
  links = { ...links, ...partial };
  return () => {
    links = previous;
  };
}

export function uiStoreLinks(): UIStoreLinks {
  return links;
}
