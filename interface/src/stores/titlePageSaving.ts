// Writing the title page. An edit changes the in-memory page at once and marks it changed; TITLE_PAGE_SAVE_DEBOUNCE_TIME
// after the last edit the whole record is written for the script the edits were made in (captured at the edit, not
// at the write). Switching scripts and shutting down write a waiting change first. A failed write keeps the page
// marked changed, so the next edit (or the shutdown) writes it again.
import { CONFIG } from '../config/configuration';
import type { TitlePage, TitlePageField } from '../document/titlePage';
import { useScriptStore } from './ScriptStore';
import { workspaceApi } from './workspaceEngine';

interface PendingTitlePage {
  scriptId: string;
  titlePage: TitlePage;
}

let pending: PendingTitlePage | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let writing: Promise<void> = Promise.resolve();

async function write(change: PendingTitlePage): Promise<void> {
  try {
    await workspaceApi().scripts.saveTitlePage({ scriptId: change.scriptId, titlePage: change.titlePage });
    console.info('[TitlePagePlugin] Saved metadata to database');
  } catch (error) {
    console.error('[TitlePagePlugin] Failed to save metadata:', error);
    // Still changed: keep it for the next edit, unless a newer change of the same script is already waiting.
    if (pending === null) pending = change;
  }
}

/** Writes a waiting change now; resolves when every write started so far has ended. */
export function flushTitlePage(): Promise<void> {
  if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
  if (pending !== null) {
    const change = pending;
    pending = null;
    writing = writing.then(() => write(change));
  }
  return writing;
}

/** Changes one field of the active script's title page. */
export function editTitlePageField(field: TitlePageField, value: string): void {
  const store = useScriptStore.getState();
  const scriptId = store.activeScriptId;
  if (scriptId === null) return;
  if (pending !== null && pending.scriptId !== scriptId) void flushTitlePage();
  store.updateTitlePageField(field, value);
  const titlePage = useScriptStore.getState().titlePage;
  if (titlePage === null) return;
  pending = { scriptId, titlePage };
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => void flushTitlePage(), CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME);
}

/** True while an edit of the title page waits for its write. */
export function hasPendingTitlePage(): boolean {
  return pending !== null;
}

/** Forgets a waiting change (tests). */
export function resetTitlePageSaving(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  pending = null;
  writing = Promise.resolve();
}
