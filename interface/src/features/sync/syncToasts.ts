// What the writer is told about sync, as toasts: each failed queue item once, a conflict the server's copy won (with
// the way to the version that keeps the writer's text), the open script updated from another device, edits made
// before that update (kept as a version), and a first sync that could not reach the cloud.
import { CONFIG } from '../../config/configuration';
import { toast } from '../../components/toast';
import type { RecoveredScript, SupersededSave, SyncConflict, SyncFailedItem, SyncFullSyncEvent } from '../../engine/api';
import { loadAndActivateScript } from '../../stores/scriptActivation';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUIStore } from '../../stores/UIStore';

export function announceFailure(item: SyncFailedItem): void {
  const reason = item.error.trim();
  toast.error(['sync.syncFailed', { value: item.collection }], {
    description: reason === '' || reason === 'Unknown error' ? 'sync.failedToSyncMultipleAttempts' : { value: reason },
    duration: CONFIG.SYNC_FAILURE_TOAST_MS,
  });
}

/** Opens the script's history panel, opening the script first when another one is active. */
async function showHistoryOf(scriptId: string): Promise<void> {
  if (useScriptStore.getState().activeScriptId !== scriptId) {
    const opened = await loadAndActivateScript(scriptId);
    if (!opened.success) return;
    useUIStore.getState().navigateToScript();
  }
  useUIStore.getState().setShowHistoryPanel(true);
}

export function announceConflict(conflict: SyncConflict): void {
  const keptAsVersion = conflict.versionId !== undefined && conflict.collection === 'scripts';
  const title = conflict.title?.trim() ?? '';
  toast.warning(title === '' ? 'sync.editedElsewhere' : ['sync.editedElsewhereColon', { value: title }], {
    description: keptAsVersion ? 'sync.otherTextKept' : 'sync.otherChangesKept',
    duration: CONFIG.SYNC_FAILURE_TOAST_MS,
    action: keptAsVersion ? { label: 'sync.showHistory', onClick: () => void showHistoryOf(conflict.recordId) } : undefined,
  });
}

/** The open script shows another device's text now (after a conflict, its own toast has said so already). */
export function announceUpdatedElsewhere(title: string): void {
  const name = title.trim();
  toast.info(name === '' ? 'sync.updatedElsewhere' : ['sync.updatedElsewhereColon', { value: name }]);
}

/** The open script was deleted on another device and is closed. */
export function announceDeletedElsewhere(title: string): void {
  const name = title.trim();
  toast.info(name === '' ? 'sync.deletedElsewhere' : ['sync.deletedElsewhereColon', { value: name }]);
}

/** Edits saved on top of the text another device replaced: not stored, kept as a version. */
export function announceSupersededSave(save: SupersededSave): void {
  toast.warning('sync.updatedElsewhere', {
    description: 'sync.latestEditsKept',
    duration: CONFIG.SYNC_FAILURE_TOAST_MS,
    action: { label: 'sync.showHistory', onClick: () => void showHistoryOf(save.scriptId) },
  });
}

/** Text saved into a script another device deleted meanwhile: where it is now. */
export function announceRecovered(recovered: RecoveredScript): void {
  toast.warning([recovered.restoredFromTrash ? 'sync.restoredWithYourText' : 'sync.keptInRecoveredCopy', { value: recovered.title }], {
    duration: CONFIG.SYNC_FAILURE_TOAST_MS,
  });
}

/** A failed first sync (start-up or sign-in): the writer keeps working on local data. Later ones stay quiet. */
export function announceFullSync(event: SyncFullSyncEvent): void {
  if (event.phase === 'failed' && event.initial) toast.warning('sync.cloudSyncUnavailable');
}
