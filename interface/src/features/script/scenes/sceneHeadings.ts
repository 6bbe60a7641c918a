// Which paragraphs open scenes: a top-level heading paragraph whose text, trimmed, is not empty. The scene list, the
// margin numbers, navigation, the active scene and reordering all count scenes this way, as the engine does.
import { $getRoot, type LexicalNode } from 'lexical';
import { $isScriptParagraphNode } from '../../../document/nodes/ScriptParagraphNode';

export function $isSceneHeading(node: LexicalNode | null | undefined): boolean {
  return $isScriptParagraphNode(node) && node.getScriptType() === 'heading' && node.getTextContent().trim() !== '';
}

/** The scene headings of the document, in order. */
export function $sceneHeadings(): LexicalNode[] {
  return $getRoot()
    .getChildren()
    .filter((child) => $isSceneHeading(child));
}

/** The trimmed titles of the scene headings, in order (what the scene list shows once it has caught up). */
export function $sceneHeadingTitles(): string[] {
  return $sceneHeadings().map((node) => node.getTextContent().trim());
}
