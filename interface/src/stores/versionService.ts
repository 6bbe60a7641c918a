// The version service of the active script: the writer's snapshots, restore, rename and delete, and the lists the
// engine announces ("versions.changed"); the list loaded when a script becomes active is versionTracking.ts's.
// Automatic versions are the engine's: it follows the saves and keeps the timers; activation only tells it which
// script is open.
//
// Invariants:
// 1. A snapshot or a restore first hands over the editor's waiting edit and waits for its save; if that save failed,
//    nothing is done (the backup or snapshot would miss the writer's last words, and a restore would then drop them).
// 2. Only lists of the active script reach the store.
import type { RestoredVersion, VersionSummary } from '../engine/api';
import { subscribeTo } from '../engine/api';
import { flushOpenEditors } from './editorFlush';
import { loadAndActivateScript } from './scriptActivation';
import { contentSaveFailed, saveSettled } from './scriptSaving';
import { useScriptStore } from './ScriptStore';
import { currentUserId, isActive, PREFIX } from './versionTracking';
import { workspaceApi, workspaceBridge } from './workspaceEngine';

/** Hands over the active script's waiting edit and waits for its save; false when that save failed. */
async function settleActiveScript(scriptId: string): Promise<boolean> {
  flushOpenEditors();
  await saveSettled(scriptId);
  return !contentSaveFailed(scriptId);
}

function putFirst(version: VersionSummary): void {
  const store = useScriptStore.getState();
  if (store.scriptVersions.some((entry) => entry.id === version.id)) return;
  store.addScriptVersion(version);
}

export type SnapshotOutcome = 'created' | 'noScript' | 'empty' | 'failed';

/** A version of the active script made by the writer (`createSnapshot`); a blank title gives "Version {n}". */
export async function createSnapshot({ title }: { title?: string }): Promise<SnapshotOutcome> {
  const store = useScriptStore.getState();
  const scriptId = store.activeScriptId;
  if (scriptId === null) return 'noScript';
  if (store.editorContent === null || store.editorContent === '') {
    console.warn(`${PREFIX} Cannot create snapshot: no active script or content`);
    return 'empty';
  }
  store.setIsCreatingVersion(true);
  try {
    if (!(await settleActiveScript(scriptId))) return 'failed';
    const trimmed = title?.trim() ?? '';
    const version = await workspaceApi().versions.createSnapshot({
      scriptId,
      title: trimmed === '' ? null : trimmed,
      userId: currentUserId(),
    });
    if (isActive(scriptId)) putFirst(version);
    console.info(`${PREFIX} Created snapshot: ${version.title}`);
    return 'created';
  } catch (error) {
    console.error(`${PREFIX} Error creating snapshot:`, error);
    return 'failed';
  } finally {
    useScriptStore.getState().setIsCreatingVersion(false);
  }
}

/**
 * Replaces the active script's text with a version's (`restoreVersion`); the engine keeps the current text as a
 * backup version first and refuses when it cannot. Answers the restored version, or null on failure.
 */
export async function restoreVersion(id: string): Promise<RestoredVersion | null> {
  const store = useScriptStore.getState();
  const scriptId = store.activeScriptId;
  if (scriptId === null) {
    console.error(`${PREFIX} Cannot restore: no active script`);
    return null;
  }
  store.setIsRestoringVersion(true);
  try {
    if (!(await settleActiveScript(scriptId))) throw new Error('the current text could not be saved first');
    const restored = await workspaceApi().versions.restore({ scriptId, versionId: id, userId: currentUserId() });
    if (isActive(scriptId) && useScriptStore.getState().unreadableDocumentError !== null) {
      // The script was open read-only, its text unreadable (now kept in the backup): open it afresh, readable again.
      await loadAndActivateScript(scriptId);
    } else if (isActive(scriptId)) {
      const current = useScriptStore.getState();
      if (restored.backup !== null) putFirst(restored.backup);
      current.setEditorContent(restored.content);
      current.setImportContent(restored.content);
      if (restored.cursorPosition !== null) current.setCursorPosition(restored.cursorPosition);
    }
    console.info(`${PREFIX} Restored to version: ${restored.version.title}`);
    return restored;
  } catch (error) {
    console.error(`${PREFIX} Error restoring version:`, error);
    return null;
  } finally {
    useScriptStore.getState().setIsRestoringVersion(false);
  }
}

export async function deleteScriptVersion(id: string): Promise<boolean> {
  try {
    if (!(await workspaceApi().versions.delete({ id }))) return false;
    useScriptStore.getState().removeScriptVersion(id);
    console.info(`${PREFIX} Deleted version: ${id}`);
    return true;
  } catch (error) {
    console.error(`${PREFIX} Error deleting version:`, error);
    return false;
  }
}

export async function renameScriptVersion(id: string, title: string): Promise<boolean> {
  const trimmed = title.trim();
  try {
    if (trimmed === '' || !(await workspaceApi().versions.rename({ id, title: trimmed }))) return false;
    useScriptStore.getState().updateScriptVersionTitle(id, trimmed);
    console.info(`${PREFIX} Renamed version: ${id} to "${trimmed}"`);
    return true;
  } catch (error) {
    console.error(`${PREFIX} Error renaming version:`, error);
    return false;
  }
}

/** Keeps the active script's list as the engine announces it. Returns the unsubscribe function. */
export function followVersionEvents(): () => void {
  return subscribeTo(workspaceBridge(), 'versions.changed', ({ scriptId, versions }) => {
    if (isActive(scriptId)) useScriptStore.getState().setScriptVersions(versions);
  });
}
