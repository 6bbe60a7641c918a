// A manual page break before the script paragraph that holds the selection's anchor. Outline and plain paragraphs
// take none: they hold no page of the script.
import { $createPageBreakNode } from '../../document/nodes/PageBreakNode';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { $rangeSelection, $topLevelBlockOf } from '../element-flow/selectionPlace';

export function $insertPageBreak(): boolean {
  const selection = $rangeSelection();
  if (selection === null) return false;
  const block = $topLevelBlockOf(selection.anchor);
  if (!$isScriptParagraphNode(block)) return false;
  block.insertBefore($createPageBreakNode());
  return true;
}
