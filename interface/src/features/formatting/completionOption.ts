// The writer's choice of completion beyond cue names (the speaker before the last one on an empty cue after
// dialogue, heading locations and times). Off unless turned on; kept on this computer in the engine's key-value
// store, read once at start.
import { create } from 'zustand';
import { bridgeKeyValueStore, type KeyValueStore } from '../../stores/keyValueStore';

const STORAGE_KEY = 'varlune_extended_completion';

interface CompletionOption {
  extended: boolean;
  setExtended(on: boolean): void;
}

export function createCompletionOption(storage: KeyValueStore) {
  const store = create<CompletionOption>()((set) => ({
    extended: false,
    setExtended: (on) => {
      set({ extended: on });
      storage.set(STORAGE_KEY, on ? 'on' : 'off').catch((error: unknown) => {
        console.error('[Autocomplete] Failed to store the completion option:', error);
      });
    },
  }));
  void storage.get(STORAGE_KEY).then((value) => {
    if (value === 'on') store.setState({ extended: true });
  });
  return store;
}

let option: ReturnType<typeof createCompletionOption> | null = null;

/** The application's option, created (and read from storage) on first use. */
export function completionOption(): ReturnType<typeof createCompletionOption> {
  option ??= createCompletionOption(bridgeKeyValueStore());
  return option;
}

export function useExtendedCompletion(): boolean {
  return completionOption()((state) => state.extended);
}
