// Enter in a script paragraph opens the element that usually follows: split at the caret, and when the new
// paragraph below is empty it takes the type from the Enter table. Every other case (a text selection, Shift held,
// outline and plain paragraphs, types without an entry) is left to the ordinary paragraph split, whose new block
// follows the node's own rule (same type; action after an outline paragraph).
import { KEY_ENTER_COMMAND, type LexicalEditor } from 'lexical';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { typeAfterEnter } from './elementTables';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';
import { $rangeSelection, $topLevelBlockOf } from './selectionPlace';

/** Applies the Enter rule at the current selection; returns false when the ordinary split should run instead. */
export function $insertNextElement(): boolean {
  const selection = $rangeSelection();
  if (selection === null || !selection.isCollapsed()) {
    return false;
  }
  const block = $topLevelBlockOf(selection.anchor);
  if (!$isScriptParagraphNode(block)) {
    return false;
  }
  const nextType = typeAfterEnter(block.getScriptType());
  if (nextType === undefined) {
    return false;
  }
  selection.insertParagraph();
  // The caret now stands at the start of the lower paragraph: the new one, or the moved text when Enter was
  // pressed before the end. Only an empty new paragraph takes the table's type.
  const after = $rangeSelection();
  const newBlock = after === null ? null : $topLevelBlockOf(after.anchor);
  if ($isScriptParagraphNode(newBlock) && !newBlock.is(block) && newBlock.getTextContentSize() === 0) {
    newBlock.setScriptType(nextType);
  }
  return true;
}

export function registerEnterKey(editor: LexicalEditor): () => void {
  return editor.registerCommand<KeyboardEvent | null>(
    KEY_ENTER_COMMAND,
    (event) => {
      if (event?.shiftKey === true) {
        return false;
      }
      if (!$insertNextElement()) {
        return false;
      }
      event?.preventDefault();
      return true;
    },
    ELEMENT_FLOW_KEY_PRIORITY,
  );
}
