// The top-level blocks a selection touches: those of its two ends and every block between them, in document order.
import { $getRoot, $isElementNode, type ElementNode, type RangeSelection } from 'lexical';
import { $topLevelBlockOf } from '../element-flow/selectionPlace';

export function $touchedBlocks(selection: RangeSelection): ElementNode[] {
  const anchor = $topLevelBlockOf(selection.anchor);
  const focus = $topLevelBlockOf(selection.focus);
  if (anchor === null || focus === null) return [];
  const [first, last] = anchor.isBefore(focus) ? [anchor, focus] : [focus, anchor];
  const children = $getRoot().getChildren();
  const blocks = children.slice(first.getIndexWithinParent(), last.getIndexWithinParent() + 1);
  return blocks.filter($isElementNode);
}
