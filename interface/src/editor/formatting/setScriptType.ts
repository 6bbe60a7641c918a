// Setting the element type of every block the selection touches. Script paragraphs change type in place; outline
// and plain paragraphs are replaced by a script paragraph that takes over their runs (comment runs and formats
// included), alignment and indent. An outline paragraph keeps its marker text and promotes nothing: the writer
// asked for a type, not for the outline to be removed.
import { $addUpdateTag, type ElementNode } from 'lexical';
import { $createScriptParagraphNode, $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import type { ScriptType } from '../../document/scriptTypes';
import { SCRIPT_NODE_TYPE_CHANGE_TAG } from '../../document/updateTags';
import { $rangeSelection } from '../element-flow/selectionPlace';
import { $touchedBlocks } from './touchedBlocks';

function $setBlockType(block: ElementNode, scriptType: ScriptType): void {
  if ($isScriptParagraphNode(block)) {
    if (block.getScriptType() !== scriptType) block.setScriptType(scriptType);
    return;
  }
  const paragraph = $createScriptParagraphNode(scriptType);
  paragraph.setFormat(block.getFormatType());
  paragraph.setIndent(block.getIndent());
  block.replace(paragraph, true);
}

/** False when there is no selection in the editor (nothing happens). */
export function $setScriptType(scriptType: ScriptType): boolean {
  const selection = $rangeSelection();
  if (selection === null) return false;
  const blocks = $touchedBlocks(selection);
  if (blocks.length === 0) return false;
  for (const block of blocks) $setBlockType(block, scriptType);
  $addUpdateTag(SCRIPT_NODE_TYPE_CHANGE_TAG);
  return true;
}
