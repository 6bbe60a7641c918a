// Tab and Shift+Tab change the element type of the script paragraph that holds the selection's anchor, after the
// Tab tables. They never insert a tab character and never move the focus out of the text, whatever block the
// selection is in.
import { $addUpdateTag, KEY_TAB_COMMAND, mergeRegister, type LexicalEditor } from 'lexical';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { SCRIPT_NODE_TYPE_CHANGE_TAG } from '../../document/updateTags';
import { CYCLE_SCRIPT_TYPE_COMMAND, type CycleDirection } from './commands';
import { typeAfterTab } from './elementTables';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';
import { $rangeSelection, $topLevelBlockOf } from './selectionPlace';

/** Changes the anchor's script paragraph only; its text and runs stay untouched. */
export function $cycleScriptType(direction: CycleDirection): boolean {
  const selection = $rangeSelection();
  if (selection === null) {
    return false;
  }
  const block = $topLevelBlockOf(selection.anchor);
  if (!$isScriptParagraphNode(block)) {
    return true;
  }
  const current = block.getScriptType();
  const next = typeAfterTab(current, direction === 'backward');
  if (next !== current) {
    block.setScriptType(next);
    $addUpdateTag(SCRIPT_NODE_TYPE_CHANGE_TAG);
  }
  return true;
}

export function registerTabKey(editor: LexicalEditor): () => void {
  return mergeRegister(
    editor.registerCommand(
      KEY_TAB_COMMAND,
      (event) => {
        if ($rangeSelection() === null) {
          return false;
        }
        event.preventDefault();
        return editor.dispatchCommand(CYCLE_SCRIPT_TYPE_COMMAND, event.shiftKey ? 'backward' : 'forward');
      },
      ELEMENT_FLOW_KEY_PRIORITY,
    ),
    editor.registerCommand(CYCLE_SCRIPT_TYPE_COMMAND, $cycleScriptType, ELEMENT_FLOW_KEY_PRIORITY),
  );
}
