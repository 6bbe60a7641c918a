// Activating a script: read everything it needs from the engine in one call, then replace the whole active state in a
// fixed order. The open editor's waiting edits are handed over first, for the script they belong to. A stored
// document that cannot be read is opened read-only with the reason, never as an empty editor whose next save would
// overwrite it.
import type { LoadedScript } from '../engine/api';
import { flushOpenEditors } from './editorFlush';
import { useProjectsStore } from './ProjectsStore';
import { saveStatusOf } from './saveStatus';
import { saveSettled } from './scriptSaving';
import { useScriptStore } from './ScriptStore';
import { flushTitlePage } from './titlePageSaving';
import { startVersionHistory } from './versionTracking';
import { workspaceApi } from './workspaceEngine';

export type ActivationResult = { success: true } | { success: false; error?: Error; cancelled?: true };

/** Holds the id of the script a caller asked for last; an older activation then stops before it replaces anything. */
export interface ActivationToken {
  current: string | null;
}

let navigateToScript: () => void = () => {};

/** The layout's switch to the script view, handed in by the workspace. */
export function setNavigateToScript(navigate: () => void): void {
  navigateToScript = navigate;
}

export function scriptExists(scriptId: string): boolean {
  return useProjectsStore.getState().findScript(scriptId) !== null;
}

function logCounts(loaded: LoadedScript): void {
  console.info('[ScriptLoader] Loaded entities from DB:', {
    scenes: loaded.scenes.length,
    outlines: loaded.outlines.length,
    characters: loaded.characters.length,
    locations: loaded.locations.length,
    props: loaded.props.length,
    versions: useScriptStore.getState().scriptVersions.length,
    notes: loaded.notes.length,
    hasTitlePage: loaded.hasTitlePageRecord,
  });
}

/** Puts what the store holds of the script (its text, derived lists, notes and title page) into the editor's store. */
export function showStoredScript(loaded: LoadedScript): void {
  const current = useScriptStore.getState();
  current.setEditorContent(loaded.content);
  current.setDerivedLists(loaded);
  current.setNotes(loaded.notes);
  current.setTitlePage(loaded.titlePage);
}

/**
 * The editor could not load the open script's text although the engine handed it over: it is shown read-only with
 * the reason, as a text the engine refused is, and nothing from the editor is saved over it.
 */
export function showUnreadableDocument(scriptId: string, reason: string): void {
  const store = useScriptStore.getState();
  if (store.activeScriptId !== scriptId) return;
  console.error(`[ScriptLoader] Stored document of ${scriptId} cannot be read:`, reason);
  store.setUnreadableDocumentError(reason);
  store.setSaveStatus(saveStatusOf(scriptId, true));
}

export async function loadAndActivateScript(scriptId: string, token?: ActivationToken): Promise<ActivationResult> {
  const store = useScriptStore.getState();
  store.setIsLoadingScript(true);
  try {
    const found = useProjectsStore.getState().findScript(scriptId);
    if (found === null) {
      console.error(`Script metadata not found for ID: ${scriptId}`);
      return { success: false, error: new Error('Script not found') };
    }
    const previousId = store.activeScriptId;
    flushOpenEditors();
    // Reopening a script whose last edit is still on its way: read it after that save, not before. The script left
    // behind is settled too, so that its automatic "Auto-save" version (made when the next one is tracked) holds it.
    await Promise.all([saveSettled(scriptId), previousId !== null ? saveSettled(previousId) : undefined]);
    store.clearVersions();
    store.clearNotes();
    // The previous script's title page edit is written before this script's page is shown.
    const [loaded] = await Promise.all([workspaceApi().scripts.load({ id: scriptId }), flushTitlePage()]);
    if (token !== undefined && token.current !== scriptId) {
      console.info('Script load cancelled - user switched to another script');
      return { success: false, cancelled: true };
    }
    if (loaded === null) {
      console.error(`Script document not found for ID: ${scriptId}`);
      return { success: false, error: new Error('Script document not found') };
    }
    logCounts(loaded);
    // The tree entry may have been replaced while the script was read.
    const entry = useProjectsStore.getState().findScript(scriptId)?.script ?? found.script;
    const unreadable = loaded.documentStatus === 'unreadable';
    if (unreadable) {
      console.error(`[ScriptLoader] Stored document of ${scriptId} cannot be read:`, loaded.documentError);
    }
    flushOpenEditors();
    const current = useScriptStore.getState();
    showStoredScript(loaded);
    current.setCursorPosition(loaded.cursorPosition);
    current.setActiveScript(entry);
    current.setScriptVersions([]);
    current.setUnreadableDocumentError(unreadable ? (loaded.documentError ?? 'unreadable') : null);
    current.setSaveStatus(saveStatusOf(scriptId, unreadable));
    current.setActiveScriptId(scriptId);
    useProjectsStore.getState().setActiveItemId(scriptId);
    navigateToScript();
    console.info(`[ScriptLoader] Successfully activated script: ${entry.title}`);
    await startVersionHistory(scriptId);
    return { success: true };
  } catch (error) {
    console.error('[ScriptLoader] Error loading script:', error);
    return { success: false, error: error instanceof Error ? error : new Error(String(error)) };
  } finally {
    useScriptStore.getState().setIsLoadingScript(false);
  }
}
