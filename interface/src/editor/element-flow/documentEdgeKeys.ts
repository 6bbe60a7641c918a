// Ctrl+Home and Ctrl+End put the caret at the very start and the very end of the script (with Shift, the selection
// is extended there). The browser's own movement works on the laid-out lines: in a long script the blocks far from
// the viewport are not laid out yet, so its first Ctrl+End stopped at the start of the last line and text typed next
// landed before it. Here the place comes from the document itself, whatever has been laid out.
import {
  $getRoot,
  $isElementNode,
  $isTextNode,
  KEY_DOWN_COMMAND,
  type ElementNode,
  type LexicalEditor,
  type PointType,
} from 'lexical';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';
import { $rangeSelection } from './selectionPlace';

type Edge = 'start' | 'end';

function edgeOf(event: KeyboardEvent): Edge | null {
  if (!event.ctrlKey || event.altKey || event.metaKey) {
    return null;
  }
  if (event.key === 'End') {
    return 'end';
  }
  return event.key === 'Home' ? 'start' : null;
}

/** The first or last block that can hold the caret (page breaks cannot). */
function $edgeBlock(edge: Edge): ElementNode | null {
  let block = edge === 'end' ? $getRoot().getLastChild() : $getRoot().getFirstChild();
  while (block !== null && !$isElementNode(block)) {
    block = edge === 'end' ? block.getPreviousSibling() : block.getNextSibling();
  }
  return block;
}

/** Sets a point to the very start or end of a block: in its first or last text run where there is one. */
function $placeAtEdge(point: PointType, block: ElementNode, edge: Edge): void {
  const run = edge === 'end' ? block.getLastDescendant() : block.getFirstDescendant();
  if ($isTextNode(run)) {
    point.set(run.getKey(), edge === 'end' ? run.getTextContentSize() : 0, 'text');
  } else {
    point.set(block.getKey(), edge === 'end' ? block.getChildrenSize() : 0, 'element');
  }
}

export function registerDocumentEdgeKeys(editor: LexicalEditor): () => void {
  return editor.registerCommand<KeyboardEvent>(
    KEY_DOWN_COMMAND,
    (event) => {
      const edge = edgeOf(event);
      if (edge === null) {
        return false;
      }
      const selection = $rangeSelection();
      const block = $edgeBlock(edge);
      if (selection === null || block === null) {
        return false;
      }
      event.preventDefault();
      $placeAtEdge(selection.focus, block, edge);
      if (!event.shiftKey) {
        $placeAtEdge(selection.anchor, block, edge);
      }
      return true;
    },
    ELEMENT_FLOW_KEY_PRIORITY,
  );
}
