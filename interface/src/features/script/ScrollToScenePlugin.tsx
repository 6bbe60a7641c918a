// Brings a scene into view when the scene list asks for it: the k-th scene heading (a heading paragraph with text) is
// the scene numbered k. The caret goes to the start of the heading and the editor takes the focus, so the writer can
// type there at once.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getRoot, type NodeKey } from 'lexical';
import { useEffect } from 'react';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { useScriptStore } from '../../stores/ScriptStore';

function $sceneHeadingKey(sceneNumber: number): NodeKey | null {
  let seen = 0;
  for (const child of $getRoot().getChildren()) {
    if ($isScriptParagraphNode(child) && child.getScriptType() === 'heading' && child.getTextContent().trim() !== '') {
      seen += 1;
      if (seen === sceneNumber) return child.getKey();
    }
  }
  return null;
}

export function ScrollToScenePlugin(): null {
  const [editor] = useLexicalComposerContext();
  const target = useScriptStore((state) => state.targetSceneIdToScroll);
  useEffect(() => {
    if (target === null) return;
    const scene = useScriptStore.getState().getSceneById(target);
    useScriptStore.getState().setTargetSceneIdToScroll(null);
    if (scene === undefined) return;
    const key = editor.getEditorState().read(() => $sceneHeadingKey(scene.number));
    if (key === null) return;
    editor.getElementByKey(key)?.scrollIntoView({ block: 'start', behavior: 'smooth' });
    editor.update(() => {
      const node = $getRoot().getChildren().find((child) => child.getKey() === key);
      if ($isScriptParagraphNode(node)) node.selectStart();
    });
    editor.focus();
  }, [editor, target]);
  return null;
}
