// The open script's save state, put together from every road that writes it (its text, its title page): a write on
// its way shows "saving", a failed one being retried "error", an edit waiting for its pause "pending". A script
// whose stored text cannot be read is open read-only: it is never called saved, since nothing it shows is written.
import { useScriptStore, type SaveStatus } from './ScriptStore';

/** How one road's writes of a script stand; "readOnly" is never reported by a road. */
export type SaveStatusSource = (scriptId: string) => Exclude<SaveStatus, 'readOnly'>;

const sources: SaveStatusSource[] = [];
const RANK: Record<Exclude<SaveStatus, 'readOnly'>, number> = { saved: 0, pending: 1, error: 2, saving: 3 };

/** Adds a road whose writes the save state follows (once, when its module loads). */
export function addSaveStatusSource(source: SaveStatusSource): void {
  sources.push(source);
}

/** The save state of a script as the writer is to see it when it is the open one. */
export function saveStatusOf(
  scriptId: string,
  readOnly = useScriptStore.getState().unreadableDocumentError !== null,
): SaveStatus {
  let status: Exclude<SaveStatus, 'readOnly'> = 'saved';
  for (const source of sources) {
    const next = source(scriptId);
    if (RANK[next] > RANK[status]) status = next;
  }
  // A read-only script can still have its title page written: its writes and failures show; nothing else is "saved".
  return readOnly && (status === 'saved' || status === 'pending') ? 'readOnly' : status;
}

/** Shows the save state of the script if it is the open one. */
export function showSaveStatus(scriptId: string): void {
  const store = useScriptStore.getState();
  if (store.activeScriptId !== scriptId) return;
  const status = saveStatusOf(scriptId);
  if (store.saveStatus !== status) store.setSaveStatus(status);
}
