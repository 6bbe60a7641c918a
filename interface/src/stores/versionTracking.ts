// Activation's part of the version history, kept apart from the version service: that service reopens a script
// through activation after some restores, so activation must not import it back.
import { useScriptStore } from './ScriptStore';
import { useUserStore } from './UserStore';
import { workspaceApi } from './workspaceEngine';

export const PREFIX = '[Version Service]';

export function currentUserId(): string | null {
  return useUserStore.getState().currentUser?.id ?? null;
}

export function isActive(scriptId: string): boolean {
  return useScriptStore.getState().activeScriptId === scriptId;
}

/**
 * Activation's part (`initAutoVersioning`): the engine closes the automatic versioning of the script open so far
 * and starts it for this one; its list fills the store.
 */
export async function startVersionHistory(scriptId: string): Promise<void> {
  const store = useScriptStore.getState();
  store.setIsLoadingVersions(true);
  try {
    const versions = await workspaceApi().versions.track({ scriptId, userId: currentUserId() });
    if (isActive(scriptId)) useScriptStore.getState().setScriptVersions(versions);
    console.info(`${PREFIX} Auto-versioning initialized for script: ${scriptId}`);
  } catch (error) {
    console.error('[DB Service] Error loading versions for script:', error);
  } finally {
    useScriptStore.getState().setIsLoadingVersions(false);
  }
}
