// Brings a scene into view when something asks for it (a double-click in the scene sidebar): the scene at position i
// of the list is the i-th scene heading. While the list trails the text (headings typed since the last save), the
// heading with the scene's title is taken instead, so the writer lands on the scene they saw. The caret goes to the
// start of the heading and the editor takes the focus, so the writer can type there at once.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getNodeByKey, type NodeKey } from 'lexical';
import { useEffect } from 'react';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { useScriptStore } from '../../stores/ScriptStore';
import { $sceneHeadings } from './scenes/sceneHeadings';

/** The heading key for the scene at `position` of the list, or null. */
function $headingFor(position: number, titles: string[]): NodeKey | null {
  const headings = $sceneHeadings();
  const texts = headings.map((node) => node.getTextContent().trim());
  const listMatches = texts.length === titles.length && texts.every((text, index) => text === titles[index]);
  if (listMatches) return headings[position]?.getKey() ?? null;
  const title = titles[position];
  const rank = titles.slice(0, position).filter((other) => other === title).length;
  const found = headings.filter((_, index) => texts[index] === title)[rank];
  return (found ?? headings[position])?.getKey() ?? null;
}

export function ScrollToScenePlugin(): null {
  const [editor] = useLexicalComposerContext();
  const target = useScriptStore((state) => state.targetSceneIdToScroll);
  useEffect(() => {
    if (target === null) return;
    const store = useScriptStore.getState();
    store.setTargetSceneIdToScroll(null);
    const ordered = [...store.scenes].sort((a, b) => a.documentOrder - b.documentOrder);
    const position = ordered.findIndex((scene) => scene.id === target);
    if (position === -1) {
      console.warn('NavigationPlugin: Scene not found', target);
      return;
    }
    const key = editor.getEditorState().read(() => $headingFor(position, ordered.map((scene) => scene.title)));
    if (key === null) {
      console.warn('NavigationPlugin: Target node not found in editor for scene index', position);
      return;
    }
    editor.update(() => {
      const node = $getNodeByKey(key);
      if ($isScriptParagraphNode(node)) node.selectStart();
    });
    editor.getElementByKey(key)?.scrollIntoView({ block: 'start', behavior: 'smooth' });
    editor.focus();
  }, [editor, target]);
  return null;
}
