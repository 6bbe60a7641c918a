// Where the selection stands, in the terms the element flow rules use: the top-level block of the anchor, and
// whether a caret sits at the very start or end of that block.
import {
  $getSelection,
  $isRangeSelection,
  $isElementNode,
  $isRootNode,
  type ElementNode,
  type LexicalNode,
  type PointType,
  type RangeSelection,
} from 'lexical';

export function $rangeSelection(): RangeSelection | null {
  const selection = $getSelection();
  return $isRangeSelection(selection) ? selection : null;
}

/** The child of the root that holds a point. */
export function $topLevelBlockOf(point: PointType): LexicalNode | null {
  const node = point.getNode();
  return $isRootNode(node) ? (node.getChildAtIndex(point.offset) ?? null) : node.getTopLevelElement();
}

/** The offset of a point counted in characters from the start of the block that holds it. */
export function $offsetInBlock(point: PointType, block: ElementNode): number {
  let current: LexicalNode = point.getNode();
  let offset = point.offset;
  if (point.type === 'element' && $isElementNode(current)) {
    offset = current
      .getChildren()
      .slice(0, point.offset)
      .reduce((sum, child) => sum + child.getTextContentSize(), 0);
  }
  while (!current.is(block)) {
    for (let sibling = current.getPreviousSibling(); sibling !== null; sibling = sibling.getPreviousSibling()) {
      offset += sibling.getTextContentSize();
    }
    const parent = current.getParent();
    if (parent === null) {
      break;
    }
    current = parent;
  }
  return offset;
}
