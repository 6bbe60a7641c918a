// The cursor position record saved beside a script's text: the paths (child indices from the root down to the
// node holding each point) and offsets of the selection's anchor and focus.
import { $getRoot, $isElementNode, $isRangeSelection, $isTextNode, $setSelection, $createRangeSelection, type BaseSelection, type LexicalNode, type PointType } from 'lexical';

export interface CursorPosition {
  readonly anchorPath: number[];
  readonly anchorOffset: number;
  readonly focusPath: number[];
  readonly focusOffset: number;
}

export type CursorRestoreResult = 'restored' | 'nodes-not-found' | 'points-do-not-fit';

function $pathOf(node: LexicalNode): number[] {
  const path: number[] = [];
  for (let current: LexicalNode | null = node; current !== null && current.getParent() !== null; current = current.getParent()) {
    path.unshift(current.getIndexWithinParent());
  }
  return path;
}

/** The record of a text selection or caret; null for any other selection. */
export function $cursorPositionOf(selection: BaseSelection | null): CursorPosition | null {
  if (!$isRangeSelection(selection)) {
    return null;
  }
  return {
    anchorPath: $pathOf(selection.anchor.getNode()),
    anchorOffset: selection.anchor.offset,
    focusPath: $pathOf(selection.focus.getNode()),
    focusOffset: selection.focus.offset,
  };
}

export function writeCursorPosition(position: CursorPosition): string {
  return JSON.stringify({
    anchorPath: position.anchorPath,
    anchorOffset: position.anchorOffset,
    focusPath: position.focusPath,
    focusOffset: position.focusOffset,
  });
}

function isIndexList(value: unknown): value is number[] {
  return Array.isArray(value) && value.every((index) => Number.isInteger(index) && index >= 0);
}

/** Parses a record; null when the text is not a record (invalid JSON throws, as the caller logs it apart). */
export function readCursorPosition(text: string): CursorPosition | null {
  const value = JSON.parse(text) as Record<string, unknown> | null;
  if (
    value === null ||
    typeof value !== 'object' ||
    !isIndexList(value.anchorPath) ||
    !isIndexList(value.focusPath) ||
    !Number.isInteger(value.anchorOffset) ||
    !Number.isInteger(value.focusOffset)
  ) {
    return null;
  }
  return {
    anchorPath: value.anchorPath,
    anchorOffset: value.anchorOffset as number,
    focusPath: value.focusPath,
    focusOffset: value.focusOffset as number,
  };
}

function $nodeAtPath(path: readonly number[]): LexicalNode | null {
  let node: LexicalNode = $getRoot();
  for (const index of path) {
    if (!$isElementNode(node)) {
      return null;
    }
    const child = node.getChildAtIndex(index);
    if (child === null) {
      return null;
    }
    node = child;
  }
  return node;
}

function $setPoint(point: PointType, node: LexicalNode, offset: number): boolean {
  if ($isTextNode(node)) {
    if (offset < 0 || offset > node.getTextContentSize()) {
      return false;
    }
    point.set(node.getKey(), offset, 'text');
    return true;
  }
  if ($isElementNode(node)) {
    if (offset < 0 || offset > node.getChildrenSize()) {
      return false;
    }
    point.set(node.getKey(), offset, 'element');
    return true;
  }
  return false;
}

/** Puts the selection where the record says (call inside an update). */
export function $restoreCursorPosition(position: CursorPosition): CursorRestoreResult {
  const anchorNode = $nodeAtPath(position.anchorPath);
  const focusNode = $nodeAtPath(position.focusPath);
  if (anchorNode === null || focusNode === null) {
    return 'nodes-not-found';
  }
  const selection = $createRangeSelection();
  if (!$setPoint(selection.anchor, anchorNode, position.anchorOffset) || !$setPoint(selection.focus, focusNode, position.focusOffset)) {
    return 'points-do-not-fit';
  }
  $setSelection(selection);
  return 'restored';
}
