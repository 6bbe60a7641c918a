// The open script after a pull from the cloud rewrote its stored text (another device's edit, or the server's copy
// winning a conflict): the editor reads it again, so that its next save builds on the new text instead of writing the
// old one back over it. Edits the editor had not stored yet are sent first; built on the old text, the engine keeps
// them as a version and does not store them (the save answers `superseded`). A script deleted on the other device is
// closed.
import { flushOpenEditors } from './editorFlush';
import { useProjectsStore } from './ProjectsStore';
import { loadAndActivateScript, showStoredScript } from './scriptActivation';
import { saveSettled } from './scriptSaving';
import { useScriptStore } from './ScriptStore';
import { workspaceApi } from './workspaceEngine';

const refreshing = new Set<string>();

function isActive(scriptId: string): boolean {
  return useScriptStore.getState().activeScriptId === scriptId;
}

/** `skipped`: the script is not open, a refresh already runs, or it could not be read. */
export type RefreshOutcome = 'refreshed' | 'closed' | 'skipped';

function closeScript(): void {
  const current = useScriptStore.getState();
  current.setActiveScript(null);
  current.setActiveScriptId(null);
  useProjectsStore.getState().setActiveItemId(null);
}

export async function refreshOpenScript(scriptId: string): Promise<RefreshOutcome> {
  if (!isActive(scriptId) || refreshing.has(scriptId)) return 'skipped';
  refreshing.add(scriptId);
  try {
    flushOpenEditors();
    await saveSettled(scriptId);
    const loaded = await workspaceApi().scripts.load({ id: scriptId });
    if (!isActive(scriptId)) return 'skipped';
    if (loaded === null) {
      closeScript();
      return 'closed';
    }
    if (loaded.documentStatus === 'unreadable') {
      return (await loadAndActivateScript(scriptId)).success ? 'refreshed' : 'skipped';
    }
    showStoredScript(loaded);
    useScriptStore.getState().setImportContent(loaded.content);
    console.info(`[ScriptLoader] Read ${scriptId} again after the cloud replaced its text`);
    return 'refreshed';
  } catch (error) {
    console.error('[ScriptLoader] Error reading the script again:', error);
    return 'skipped';
  } finally {
    refreshing.delete(scriptId);
  }
}
