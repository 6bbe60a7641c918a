// Focus mode's one moving part: which script paragraph holds the caret. That paragraph's own element carries the
// class that keeps it at full opacity (the dimming of the others is CSS on the editor, on while focus mode is on);
// the class moves in the next frame, only when the paragraph changes, at most one move pending.
import type { LexicalEditor, NodeKey } from 'lexical';
import { $isScriptParagraphNode } from '../../../document/nodes/ScriptParagraphNode';
import { CONFIG } from '../../../config/configuration';
import { SCENE_REORDER_TAG } from '../../../document/updateTags';
import { $anchorBlock } from './registerSceneTracking';

export const FOCUSED_PARAGRAPH_CLASS = 'script-paragraph--focused';

export function registerFocusMode(editor: LexicalEditor): () => void {
  let activeKey: NodeKey | null = null;
  let marked: HTMLElement | null = null;
  let frame: number | null = null;

  const restyle = (): void => {
    frame = null;
    const element = activeKey === null ? null : editor.getElementByKey(activeKey);
    if (element === marked) return;
    marked?.classList.remove(FOCUSED_PARAGRAPH_CLASS);
    element?.classList.add(FOCUSED_PARAGRAPH_CLASS);
    marked = element;
  };

  const follow = (): void => {
    const key = editor.getEditorState().read(() => {
      const block = $anchorBlock();
      return $isScriptParagraphNode(block) ? block.getKey() : null;
    });
    // The element can be replaced while its paragraph stays (a change of element type): check it too.
    const element = key === null ? null : editor.getElementByKey(key);
    if (key === activeKey && element === marked) return;
    activeKey = key;
    frame ??= requestAnimationFrame(restyle);
  };

  const unregister = editor.registerUpdateListener(({ tags }) => {
    if (!tags.has(SCENE_REORDER_TAG)) follow();
  });
  const start = setTimeout(follow, CONFIG.EDITOR_START_DELAY);
  return () => {
    clearTimeout(start);
    if (frame !== null) cancelAnimationFrame(frame);
    marked?.classList.remove(FOCUSED_PARAGRAPH_CLASS);
    unregister();
  };
}
