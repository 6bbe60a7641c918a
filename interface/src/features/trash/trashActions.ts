// The trash's actions with the toasts the writer reads afterwards.
import { toast } from '../../components/toast';
import { useTrashStore } from '../../stores/TrashStore';
import { useUIStore } from '../../stores/UIStore';

export async function restoreWithToast(id: string, thenOpenScriptView = false): Promise<void> {
  let restored = false;
  try {
    restored = await useTrashStore.getState().restoreScript(id);
  } catch (error) {
    console.error('Error restoring script:', error);
  }
  if (!restored) {
    toast.error('trash.failedToRestoreScript');
    return;
  }
  toast.success('trash.scriptRestored');
  if (thenOpenScriptView) useUIStore.getState().navigateToScript();
}

export async function deleteForeverWithToast(id: string): Promise<void> {
  let deleted = false;
  try {
    deleted = await useTrashStore.getState().permanentlyDeleteScript(id);
  } catch (error) {
    console.error('Error permanently deleting script:', error);
  }
  if (deleted) toast.success('trash.scriptPermanentlyDeleted');
  else toast.error('trash.failedToDeleteScript');
}

export async function emptyTrashWithToast(): Promise<void> {
  if (await useTrashStore.getState().emptyTrash()) toast.success('trash.trashEmptied');
  else toast.error('trash.failedToEmptyTrash');
}
