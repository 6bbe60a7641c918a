// A scene's or outline's colour, set by the writer: shown at once, stored on the record, and put back (with a notice)
// when the store refuses it, so the sidebar never shows a colour that a reload would not.
import { toast } from '../../../components/toast';
import { useScriptStore } from '../../../stores/ScriptStore';
import { workspaceApi } from '../../../stores/workspaceEngine';

/** `color` null removes it. */
export async function setSceneColor(id: string, color: string | null): Promise<void> {
  const store = useScriptStore.getState();
  const previous = store.getSceneById(id)?.color;
  store.updateScene(id, { color: color ?? undefined });
  try {
    const stored = await workspaceApi().scenes.updateColor({ id, color: color ?? '' });
    if (!stored) throw new Error(`no scene ${id}`);
  } catch (error) {
    console.error('Failed to save scene color:', error);
    useScriptStore.getState().updateScene(id, { color: previous });
    toast.error('sceneList.colorFailed');
  }
}

export async function setOutlineColor(id: string, color: string | null): Promise<void> {
  const store = useScriptStore.getState();
  const previous = store.getOutlineById(id)?.color;
  store.updateOutline(id, { color: color ?? undefined });
  try {
    const stored = await workspaceApi().outlines.updateColor({ id, color: color ?? '' });
    if (!stored) throw new Error(`no outline ${id}`);
  } catch (error) {
    console.error('Failed to save outline color:', error);
    useScriptStore.getState().updateOutline(id, { color: previous });
    toast.error('sceneList.colorFailed');
  }
}
