// Takes each reorder request of the scene sidebar in turn and moves the scene in the text and in the records as one
// step: the editor change (tagged "scene-reorder", one undo step), the new lists in the store and one engine call
// that stores text and records together. When the engine refuses, the text and the lists go back and the writer is
// told. A request that comes while one runs, or while the list has not caught up with the text, changes nothing.
import type { LexicalEditor } from 'lexical';
import { toast } from '../../../components/toast';
import { SCENE_REORDER_TAG } from '../../../document/updateTags';
import { writeStoredDocument } from '../../../document/stored/writeStoredDocument';
import { flushOpenEditors } from '../../../stores/editorFlush';
import { useScriptStore, type SceneReorderRequest } from '../../../stores/ScriptStore';
import { saveSceneReorder } from '../../../stores/scriptSaving';
import { $sceneHeadingTitles } from './sceneHeadings';
import { $moveSceneGroup, reorderRecords, type MoveFailure } from './sceneReorder';

/** True when the list shows the scene headings the text holds now (the list trails the text by the save pause). */
export function sceneListMatchesText(editor: LexicalEditor): boolean {
  const titles = editor.getEditorState().read($sceneHeadingTitles);
  const scenes = [...useScriptStore.getState().scenes].sort((a, b) => a.documentOrder - b.documentOrder);
  return titles.length === scenes.length && titles.every((title, index) => scenes[index]?.title === title);
}

/** Hands the text over now so the list catches up, and tells the writer to try again. */
export function refreshStaleSceneList(): void {
  flushOpenEditors();
  toast.info('sceneList.listCatchingUp');
}

export function registerSceneReorder(editor: LexicalEditor, scriptId: string): () => void {
  let running = false;

  const run = async (request: SceneReorderRequest): Promise<void> => {
    const settled = (applied: boolean): void => request.onSettled?.(applied);
    if (running) {
      console.warn('SceneReorderPlugin: Already processing, skipping');
      useScriptStore.getState().setPendingSceneReorder(null);
      settled(false);
      return;
    }
    useScriptStore.getState().setPendingSceneReorder(null);
    const { fromIndex: from, toIndex: to } = request;
    if (from === to) {
      settled(false);
      return;
    }
    if (!sceneListMatchesText(editor)) {
      refreshStaleSceneList();
      settled(false);
      return;
    }
    running = true;
    try {
      const store = useScriptStore.getState();
      const before = { scenes: store.scenes, outlines: store.outlines, editorState: editor.getEditorState() };
      const lists = reorderRecords(before.scenes, before.outlines, from, to);
      let failure: MoveFailure | null = null;
      editor.update(
        () => {
          failure = $moveSceneGroup(from, to);
        },
        { tag: SCENE_REORDER_TAG, discrete: true },
      );
      if (failure !== null) {
        console.error(failure);
        settled(false);
        return;
      }
      const moved = editor.getEditorState();
      store.reorderScenes(lists.scenes);
      store.reorderOutlines(lists.outlines);
      editor.focus();
      const stored = await saveSceneReorder({
        scriptId,
        content: writeStoredDocument(moved),
        scenes: lists.scenes.map((scene) => ({
          id: scene.id,
          number: scene.number,
          title: scene.title,
          ...(scene.excerpt === undefined ? {} : { excerpt: scene.excerpt }),
          ...(scene.color === undefined ? {} : { color: scene.color }),
          documentOrder: scene.documentOrder,
          characterIds: scene.characters.map((character) => character.id),
        })),
        outlines: lists.outlines.map((outline) => ({ id: outline.id, documentOrder: outline.documentOrder })),
      });
      if (!stored) {
        // Nothing was stored: the text goes back (unless the writer typed since: then the typed text is saved as
        // usual and the records follow it), and so do the lists.
        if (editor.getEditorState() === moved) editor.setEditorState(before.editorState);
        const now = useScriptStore.getState();
        if (now.activeScriptId === scriptId) {
          now.reorderScenes(before.scenes);
          now.reorderOutlines(before.outlines);
        }
        toast.error('sceneList.reorderFailed');
      }
      settled(stored);
    } catch (error) {
      console.error('SceneReorderPlugin: Error during reorder', error);
      settled(false);
    } finally {
      running = false;
    }
  };

  return useScriptStore.subscribe((state, previous) => {
    const request = state.pendingSceneReorder;
    if (request === null || request === previous.pendingSceneReorder) return;
    // Taken after the current event has finished, so the list's drop has drawn first.
    setTimeout(() => void run(request), 0);
  });
}
