// Writing the title page. An edit changes the in-memory page at once and marks it changed; TITLE_PAGE_SAVE_DEBOUNCE_TIME
// after the last edit the whole record is written for the script the edits were made in (captured at the edit, not
// at the write). Switching scripts and shutting down write a waiting change first.
//
// A failed write is treated as the script's text is: the page stays marked changed (for its own script, whatever is
// edited meanwhile), the writer is told once per streak of failures, the save state says "error" while it lasts, and
// the write is tried again after a growing delay (SAVE_RETRY_BASE_DELAY doubling up to SAVE_RETRY_MAX_DELAY); a new
// edit of that page writes it after its own pause.
import { CONFIG } from '../config/configuration';
import type { TitlePage, TitlePageField } from '../document/titlePage';
import { addSaveStatusSource, showSaveStatus } from './saveStatus';
import { reportSaveFailure } from './scriptSaving';
import { useScriptStore } from './ScriptStore';
import { workspaceApi } from './workspaceEngine';

/** The newest unwritten page of each script (the one being edited, and any whose write failed). */
const pending = new Map<string, TitlePage>();
/** Failed writes in a row, by script. */
const failures = new Map<string, number>();
/** The script whose page is being written now, if any. */
let writingFor: string | null = null;
let debounceTimer: ReturnType<typeof setTimeout> | null = null;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
let writing: Promise<void> = Promise.resolve();

addSaveStatusSource((scriptId) => {
  if (writingFor === scriptId) return 'saving';
  if ((failures.get(scriptId) ?? 0) > 0) return 'error';
  return pending.has(scriptId) ? 'pending' : 'saved';
});

function retryDelay(): number {
  const most = Math.max(0, ...failures.values());
  return Math.min(CONFIG.SAVE_RETRY_BASE_DELAY * 2 ** (most - 1), CONFIG.SAVE_RETRY_MAX_DELAY);
}

function scheduleRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = setTimeout(() => {
    retryTimer = null;
    void flushTitlePage();
  }, retryDelay());
}

async function write(scriptId: string, titlePage: TitlePage): Promise<void> {
  writingFor = scriptId;
  showSaveStatus(scriptId);
  try {
    await workspaceApi().scripts.saveTitlePage({ scriptId, titlePage });
    console.info('[TitlePagePlugin] Saved metadata to database');
    failures.delete(scriptId);
  } catch (error) {
    console.error('[TitlePagePlugin] Failed to save metadata:', error);
    // Still changed: kept for its script, unless a newer edit of the same page is already waiting.
    if (!pending.has(scriptId)) pending.set(scriptId, titlePage);
    const count = (failures.get(scriptId) ?? 0) + 1;
    failures.set(scriptId, count);
    if (count === 1) reportSaveFailure(scriptId, error);
    scheduleRetry();
  } finally {
    writingFor = null;
    showSaveStatus(scriptId);
  }
}

/** Writes every waiting change now; resolves when every write started so far has ended. */
export function flushTitlePage(): Promise<void> {
  if (debounceTimer !== null) {
    clearTimeout(debounceTimer);
    debounceTimer = null;
  }
  if (retryTimer !== null) {
    clearTimeout(retryTimer);
    retryTimer = null;
  }
  const changes = [...pending];
  pending.clear();
  for (const [scriptId, titlePage] of changes) {
    writing = writing.then(() => write(scriptId, titlePage));
  }
  return writing;
}

/** Changes one field of the active script's title page. */
export function editTitlePageField(field: TitlePageField, value: string): void {
  const store = useScriptStore.getState();
  const scriptId = store.activeScriptId;
  if (scriptId === null) return;
  if ([...pending.keys()].some((id) => id !== scriptId && (failures.get(id) ?? 0) === 0)) void flushTitlePage();
  store.updateTitlePageField(field, value);
  const titlePage = useScriptStore.getState().titlePage;
  if (titlePage === null) return;
  pending.set(scriptId, titlePage);
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  debounceTimer = setTimeout(() => void flushTitlePage(), CONFIG.TITLE_PAGE_SAVE_DEBOUNCE_TIME);
  showSaveStatus(scriptId);
}

/** True while an edit of the title page waits for its write. */
export function hasPendingTitlePage(): boolean {
  return pending.size > 0;
}

/** Forgets every waiting change (tests). */
export function resetTitlePageSaving(): void {
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  if (retryTimer !== null) clearTimeout(retryTimer);
  debounceTimer = null;
  retryTimer = null;
  pending.clear();
  failures.clear();
  writingFor = null;
  writing = Promise.resolve();
}
