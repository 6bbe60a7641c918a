// Writes the editor's tree as the stored document: the JSON text of {"root": ...} with every node in its stored
// form. Only the node kinds of a script exist in the editor; meeting any other is a programming error.
import {
  $getRoot,
  $isElementNode,
  $isLineBreakNode,
  $isParagraphNode,
  $isTabNode,
  $isTextNode,
  type EditorState,
  type LexicalNode,
} from 'lexical';
import { $isInlineCommentNode } from '../nodes/InlineCommentNode';
import { $isOutlineNode } from '../nodes/OutlineNode';
import { $isPageBreakNode } from '../nodes/PageBreakNode';
import { $isScriptParagraphNode } from '../nodes/ScriptParagraphNode';
import {
  storedBareNode,
  storedParagraphBlock,
  storedPlainParagraph,
  storedTextRun,
  type StoredNode,
} from './storedForm';

function $storedNode(node: LexicalNode): StoredNode {
  let stored: StoredNode;
  if ($isScriptParagraphNode(node)) {
    stored = storedParagraphBlock(node, 'script-paragraph', 'scriptType', node.getScriptType());
  } else if ($isOutlineNode(node)) {
    stored = storedParagraphBlock(node, 'outline', 'outlineLevel', node.getOutlineLevel());
  } else if ($isParagraphNode(node)) {
    stored = storedPlainParagraph(node);
  } else if ($isPageBreakNode(node)) {
    return storedBareNode('page-break');
  } else if ($isLineBreakNode(node)) {
    return storedBareNode('linebreak');
  } else if ($isInlineCommentNode(node)) {
    return node.exportJSON();
  } else if ($isTabNode(node)) {
    return storedTextRun(node, 'tab');
  } else if ($isTextNode(node)) {
    return storedTextRun(node, 'text');
  } else {
    throw new Error(`A script cannot hold a node of type "${node.getType()}"`);
  }
  if ($isElementNode(node)) {
    stored.children = node.getChildren().map($storedNode);
  }
  return stored;
}

/** The stored document of the current editor state (call inside read or update). */
export function $writeStoredDocument(): string {
  const rootNode = $getRoot();
  const root = {
    children: rootNode.getChildren().map($storedNode),
    direction: rootNode.getDirection(),
    format: '',
    indent: 0,
    type: 'root',
    version: 1,
  };
  return JSON.stringify({ root });
}

export function writeStoredDocument(editorState: EditorState): string {
  return editorState.read($writeStoredDocument);
}
