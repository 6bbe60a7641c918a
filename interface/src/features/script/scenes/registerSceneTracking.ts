// Two things the editor keeps in step with its scene headings: the scene number in the margin of every heading, and
// the active scene (the one holding the caret) while scroll sync is on. The numbers are written 300 ms after the last
// change, as an attribute on each heading's own element (the label is drawn by CSS), and only where they changed;
// the active scene is found by walking back from the caret's paragraph to its heading, so a key press costs the
// length of one scene, not of the script.
import {
  $getSelection,
  $isRangeSelection,
  type LexicalEditor,
  type LexicalNode,
  type NodeKey,
} from 'lexical';
import { CONFIG } from '../../../config/configuration';
import { SCENE_REORDER_TAG } from '../../../document/updateTags';
import { useScriptStore } from '../../../stores/ScriptStore';
import { useUIStore } from '../../../stores/UIStore';
import { $isSceneHeading, $sceneHeadings } from './sceneHeadings';

export const SCENE_NUMBER_ATTRIBUTE = 'data-scene-number';

/** The top-level node that holds the selection's anchor, or null. */
export function $anchorBlock(): LexicalNode | null {
  const selection = $getSelection();
  if (!$isRangeSelection(selection)) return null;
  const anchor = selection.anchor.getNode();
  return anchor.getParent() === null ? null : anchor.getTopLevelElement();
}

export function registerSceneTracking(editor: LexicalEditor): () => void {
  // Heading key -> position among the scene headings (from 0), as last counted.
  let positions = new Map<NodeKey, number>();
  let numbersTimer: ReturnType<typeof setTimeout> | null = null;
  let startTimer: ReturnType<typeof setTimeout> | null = null;

  const count = (): void => {
    const next = new Map<NodeKey, number>();
    editor.getEditorState().read(() => {
      $sceneHeadings().forEach((node, index) => next.set(node.getKey(), index));
    });
    for (const [key] of positions) {
      if (!next.has(key)) editor.getElementByKey(key)?.removeAttribute(SCENE_NUMBER_ATTRIBUTE);
    }
    for (const [key, index] of next) {
      const element = editor.getElementByKey(key);
      const label = String(index + 1);
      if (element !== null && element.getAttribute(SCENE_NUMBER_ATTRIBUTE) !== label) {
        element.setAttribute(SCENE_NUMBER_ATTRIBUTE, label);
      }
    }
    positions = next;
  };

  const followCaret = (): void => {
    const scripts = useScriptStore.getState();
    if (!useUIStore.getState().scrollSyncEnabled) return;
    let position: number | null = null;
    let missed = false;
    editor.getEditorState().read(() => {
      let node = $anchorBlock();
      while (node !== null && !$isSceneHeading(node)) node = node.getPreviousSibling();
      if (node === null) {
        position = -1;
        return;
      }
      const known = positions.get(node.getKey());
      if (known === undefined) missed = true;
      else position = known;
    });
    if (missed) {
      count();
      followCaret();
      return;
    }
    if (position === null) return;
    const ordered = [...scripts.scenes].sort((a, b) => a.documentOrder - b.documentOrder);
    // Above the first heading, the first scene is the active one.
    const scene = position === -1 ? ordered[0] : ordered[position];
    const id = scene?.id ?? null;
    if (id !== scripts.activeSceneId) scripts.setActiveSceneId(id);
  };

  const unregisterUpdates = editor.registerUpdateListener(({ tags, dirtyElements, dirtyLeaves }) => {
    const changed = dirtyElements.size > 0 || dirtyLeaves.size > 0;
    if (changed) {
      if (numbersTimer !== null) clearTimeout(numbersTimer);
      numbersTimer = setTimeout(() => {
        numbersTimer = null;
        count();
        followCaret();
      }, CONFIG.SCENE_NUMBER_REFRESH_DELAY);
    }
    if (tags.has(SCENE_REORDER_TAG)) return;
    followCaret();
  });
  startTimer = setTimeout(() => {
    startTimer = null;
    count();
    followCaret();
  }, CONFIG.EDITOR_START_DELAY);

  const unsubscribeSwitch = useUIStore.subscribe((state, previous) => {
    if (state.scrollSyncEnabled === previous.scrollSyncEnabled) return;
    if (state.scrollSyncEnabled) followCaret();
    else useScriptStore.getState().setActiveSceneId(null);
  });
  // The list catches up after a save: the caret's scene may now have another id.
  const unsubscribeScenes = useScriptStore.subscribe((state, previous) => {
    if (state.scenes !== previous.scenes) followCaret();
  });

  return () => {
    if (numbersTimer !== null) clearTimeout(numbersTimer);
    if (startTimer !== null) clearTimeout(startTimer);
    unregisterUpdates();
    unsubscribeSwitch();
    unsubscribeScenes();
  };
}

/** The key of the i-th scene heading (from 0), or null. */
export function $sceneHeadingKey(index: number): NodeKey | null {
  return $sceneHeadings()[index]?.getKey() ?? null;
}
