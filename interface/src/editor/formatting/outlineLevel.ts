// Applying and removing outline levels from a command (toolbar or shortcut), as opposed to typing a marker.
//
// Applying level R: the level is first validated against the outline paragraphs before the anchor's block (a
// sequence needs an act above it...). An outline paragraph just takes the level and the matching marker. Any other
// block becomes an outline paragraph; every other block the selection touches too. The anchor's paragraph gets the
// marker in front of its text (unless the text already starts with "#") and the selection stays on the same
// characters.
//
// Removing: the section below moves up one level, and the paragraph becomes action holding the outline's title
// (the text without its own marker), caret at the end.
import { $addUpdateTag, $createTextNode, $isElementNode, type ElementNode, type LexicalNode } from 'lexical';
import { $createOutlineNode, $isOutlineNode, type OutlineLevel, type OutlineNode } from '../../document/nodes/OutlineNode';
import { $createScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { displayTitle, markerLevel, markerOf } from '../../document/outline/outlineMarkers';
import {
  $promoteSection,
  $replaceWithPlainText,
  $rewriteLeadingMarker,
  $validatedLevelFor,
} from '../../document/outline/outlineStructure';
import { OUTLINE_TRANSFORM_TAG } from '../../document/updateTags';
import { $offsetInBlock, $rangeSelection, $topLevelBlockOf } from '../element-flow/selectionPlace';
import { $touchedBlocks } from './touchedBlocks';

function $toOutline(block: ElementNode, level: OutlineLevel): OutlineNode {
  if ($isOutlineNode(block)) {
    block.setOutlineLevel(level);
    return block;
  }
  const outline = $createOutlineNode(level);
  block.replace(outline, true);
  return outline;
}

/** The text run and offset holding a character offset of a block (the end of the run before, at a boundary). */
function $pointAt(block: ElementNode, offset: number): { key: string; offset: number; type: 'text' | 'element' } {
  let remaining = Math.max(0, offset);
  const runs = block.getAllTextNodes();
  for (const run of runs) {
    const size = run.getTextContentSize();
    if (remaining <= size) return { key: run.getKey(), offset: remaining, type: 'text' };
    remaining -= size;
  }
  const last = runs[runs.length - 1];
  return last === undefined
    ? { key: block.getKey(), offset: 0, type: 'element' }
    : { key: last.getKey(), offset: last.getTextContentSize(), type: 'text' };
}

/** Places a caret or range inside one block by character offsets from its start. */
function $selectInBlock(block: ElementNode, anchorOffset: number, focusOffset: number): void {
  const selection = block.select(0, 0);
  const anchor = $pointAt(block, anchorOffset);
  const focus = $pointAt(block, focusOffset);
  selection.anchor.set(anchor.key, anchor.offset, anchor.type);
  selection.focus.set(focus.key, focus.offset, focus.type);
}

export interface OutlineLevelOptions {
  /** Hidden outlines are shown when a paragraph becomes one. */
  readonly onOutlineCreated?: () => void;
}

export function $setOutlineLevel(requested: OutlineLevel, options: OutlineLevelOptions = {}): boolean {
  const selection = $rangeSelection();
  if (selection === null) return false;
  const block = $topLevelBlockOf(selection.anchor);
  if (!$isElementNode(block)) return false;
  const level = $validatedLevelFor(block, requested);
  $addUpdateTag(OUTLINE_TRANSFORM_TAG);
  if ($isOutlineNode(block)) {
    block.setOutlineLevel(level);
    const existing = markerLevel(block.getTextContent());
    if (existing === null || existing === level) return true;
    // The selection stays on the same characters although the marker grows or shrinks.
    const anchorOffset = $offsetInBlock(selection.anchor, block);
    const sameBlock = $topLevelBlockOf(selection.focus)?.is(block) === true;
    const focusOffset = sameBlock ? $offsetInBlock(selection.focus, block) : null;
    const shift = (offset: number): number => Math.max(level + 1, offset + level - existing);
    $rewriteLeadingMarker(block, markerOf(existing), markerOf(level));
    if (focusOffset !== null) $selectInBlock(block, shift(anchorOffset), shift(focusOffset));
    return true;
  }
  const text = block.getTextContent();
  const sameBlock = $topLevelBlockOf(selection.focus)?.is(block) === true;
  const anchorOffset = $offsetInBlock(selection.anchor, block);
  const focusOffset = sameBlock ? $offsetInBlock(selection.focus, block) : text.length;
  const blocks = $touchedBlocks(selection);
  options.onOutlineCreated?.();
  let anchorOutline: OutlineNode | null = null;
  for (const touched of blocks) {
    const outline = $toOutline(touched, level);
    if (touched.is(block)) anchorOutline = outline;
  }
  if (anchorOutline === null) return false;
  const prefix = text.startsWith('#') ? '' : markerOf(level);
  $replaceWithPlainText(anchorOutline, prefix + text);
  $selectInBlock(anchorOutline, anchorOffset + prefix.length, focusOffset + prefix.length);
  return true;
}

/** The outline paragraph the anchor lies in (the anchor node, its parent or its nearest outline ancestor). */
export function $outlineAbove(node: LexicalNode): OutlineNode | null {
  for (let current: LexicalNode | null = node; current !== null; current = current.getParent()) {
    if ($isOutlineNode(current)) return current;
  }
  return null;
}

export function $removeOutline(): boolean {
  const selection = $rangeSelection();
  if (selection === null) return false;
  const outline = $outlineAbove(selection.anchor.getNode());
  if (outline === null) return false;
  $addUpdateTag(OUTLINE_TRANSFORM_TAG);
  $promoteSection(outline);
  const action = $createScriptParagraphNode('action');
  const title = displayTitle(outline.getTextContent(), outline.getOutlineLevel());
  if (title !== '') action.append($createTextNode(title));
  outline.replace(action);
  action.selectEnd();
  return true;
}
