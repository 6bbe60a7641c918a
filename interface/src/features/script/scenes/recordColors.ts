// A scene's or outline's colour, set by the writer: shown at once, stored on the record, and put back (with a notice)
// when the store refuses it, so the sidebar never shows a colour that a reload would not.
import { toast } from '../../../components/toast';
import { useScriptStore } from '../../../stores/ScriptStore';
import { workspaceApi } from '../../../stores/workspaceEngine';

type Kind = 'scene' | 'outline';

const RECORDS = {
  scene: {
    current: (id: string) => useScriptStore.getState().getSceneById(id)?.color,
    show: (id: string, color: string | undefined) => useScriptStore.getState().updateScene(id, { color }),
    store: (id: string, color: string) => workspaceApi().scenes.updateColor({ id, color }),
  },
  outline: {
    current: (id: string) => useScriptStore.getState().getOutlineById(id)?.color,
    show: (id: string, color: string | undefined) => useScriptStore.getState().updateOutline(id, { color }),
    store: (id: string, color: string) => workspaceApi().outlines.updateColor({ id, color }),
  },
} as const;

/** `color` null removes it. */
async function setRecordColor(kind: Kind, id: string, color: string | null): Promise<void> {
  const record = RECORDS[kind];
  const previous = record.current(id);
  record.show(id, color ?? undefined);
  try {
    if (!(await record.store(id, color ?? ''))) throw new Error(`no ${kind} ${id}`);
  } catch (error) {
    console.error(kind === 'scene' ? 'Failed to save scene color:' : 'Failed to save outline color:', error);
    record.show(id, previous);
    toast.error('sceneList.colorFailed');
  }
}

export const setSceneColor = (id: string, color: string | null): Promise<void> => setRecordColor('scene', id, color);
export const setOutlineColor = (id: string, color: string | null): Promise<void> => setRecordColor('outline', id, color);
