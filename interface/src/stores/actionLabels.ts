// Every change of an interface store carries an action label ("loadPreferencesFromDB/complete", "setLayout", ...).
// The labels are what a developer reads when tracing how the interface reached a state; tests read them too. They
// are kept in a short ring per store instead of in the store's state, so recording one never re-renders anything.
import type { StoreApi } from 'zustand';

const RING_SIZE = 200;

export interface ActionLog {
  /** The labels of the most recent changes, oldest first. */
  readonly recent: readonly string[];
  record(label: string): void;
  clear(): void;
}

export function createActionLog(): ActionLog {
  const recent: string[] = [];
  return {
    recent,
    record(label) {
      recent.push(label);
      if (recent.length > RING_SIZE) recent.shift();
    },
    clear() {
      recent.length = 0;
    },
  };
}

/** A `set` that names the change: `labelled(set, log)(label, partial)`. */
export function labelledSetter<State>(
  set: StoreApi<State>['setState'],
  log: ActionLog,
): (label: string, partial: Partial<State> | ((state: State) => Partial<State>)) => void {
  return (label, partial) => {
    log.record(label);
    set(partial);
  };
}
