// Page breaks are invisible, so they are deleted from the paragraphs around them: Backspace at the start of the
// paragraph after a page break removes it, and so does Delete at the end of the paragraph before it. The caret
// stays where it is.
import { $isElementNode, KEY_BACKSPACE_COMMAND, KEY_DELETE_COMMAND, mergeRegister, type LexicalEditor } from 'lexical';
import { $isPageBreakNode } from '../../document/nodes/PageBreakNode';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';
import { $offsetInBlock, $rangeSelection, $topLevelBlockOf } from './selectionPlace';

function $removeAdjacentPageBreak(backwards: boolean): boolean {
  const selection = $rangeSelection();
  if (selection === null || !selection.isCollapsed()) {
    return false;
  }
  const block = $topLevelBlockOf(selection.anchor);
  if (!$isElementNode(block)) {
    return false;
  }
  const caret = $offsetInBlock(selection.anchor, block);
  const atEdge = backwards ? caret === 0 : caret === block.getTextContentSize();
  const neighbour = backwards ? block.getPreviousSibling() : block.getNextSibling();
  if (!atEdge || !$isPageBreakNode(neighbour)) {
    return false;
  }
  neighbour.remove();
  return true;
}

export function $backspaceIntoPageBreak(): boolean {
  return $removeAdjacentPageBreak(true);
}

export function $deleteIntoPageBreak(): boolean {
  return $removeAdjacentPageBreak(false);
}

export function registerPageBreakDeletion(editor: LexicalEditor): () => void {
  const handle = (rule: () => boolean) => (event: KeyboardEvent | null) => {
    if (!rule()) {
      return false;
    }
    event?.preventDefault();
    return true;
  };
  return mergeRegister(
    editor.registerCommand(KEY_BACKSPACE_COMMAND, handle($backspaceIntoPageBreak), ELEMENT_FLOW_KEY_PRIORITY),
    editor.registerCommand(KEY_DELETE_COMMAND, handle($deleteIntoPageBreak), ELEMENT_FLOW_KEY_PRIORITY),
  );
}
