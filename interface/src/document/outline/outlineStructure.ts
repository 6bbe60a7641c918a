// The structural outline rules: which levels a paragraph may take given the outline paragraphs before it, which
// nodes form an outline paragraph's section, and how a section moves up when its outline paragraph goes away.
import { $createTextNode, $getRoot, $isTextNode, type ElementNode, type LexicalNode } from 'lexical';
import { $isOutlineNode, isValidOutlineLevel, type OutlineLevel, type OutlineNode } from '../nodes/OutlineNode';
import { markerOf } from './outlineMarkers';

/** The outline paragraphs among the root's children before a top-level block, in document order. */
export function $precedingOutlines(block: LexicalNode): OutlineNode[] {
  const preceding: OutlineNode[] = [];
  for (const child of $getRoot().getChildren()) {
    if (child.is(block)) {
      break;
    }
    if ($isOutlineNode(child)) {
      preceding.push(child);
    }
  }
  return preceding;
}

/**
 * Lowers a requested level so that an outline paragraph never sits deeper than the structure before it allows:
 * a sequence needs an act before it, a beat needs a sequence after the most recent act.
 */
export function validatedLevel(requested: number, precedingLevels: readonly number[]): OutlineLevel {
  if (precedingLevels.length === 0) {
    return 1;
  }
  let hasAct = false;
  let hasSequence = false;
  for (const level of precedingLevels) {
    if (level === 1) {
      hasAct = true;
      hasSequence = false;
    } else if (level === 2 && hasAct) {
      hasSequence = true;
    }
  }
  switch (requested) {
    case 2:
      return hasAct ? 2 : 1;
    case 3:
      return hasSequence ? 3 : hasAct ? 2 : 1;
    default:
      return 1;
  }
}

export function $validatedLevelFor(block: LexicalNode, requested: number): OutlineLevel {
  return validatedLevel(
    requested,
    $precedingOutlines(block).map((outline) => outline.getOutlineLevel()),
  );
}

/** The top-level nodes after an outline paragraph up to the next outline paragraph of its level or above. */
export function $sectionOf(outline: OutlineNode): LexicalNode[] {
  const level = outline.getOutlineLevel();
  const section: LexicalNode[] = [];
  for (let node = outline.getNextSibling(); node !== null; node = node.getNextSibling()) {
    if ($isOutlineNode(node) && node.getOutlineLevel() <= level) {
      break;
    }
    section.push(node);
  }
  return section;
}

/**
 * Moves every outline paragraph of the section one level up (levels above 1 only) and rewrites its leading marker
 * to the marker of the new level. Call before the outline paragraph itself is removed or turned back.
 */
export function $promoteSection(outline: OutlineNode): void {
  for (const node of $sectionOf(outline)) {
    if (!$isOutlineNode(node)) {
      continue;
    }
    const level = node.getOutlineLevel();
    if (level <= 1) {
      continue;
    }
    const newLevel = level - 1;
    node.setOutlineLevel(newLevel);
    if (isValidOutlineLevel(level) && isValidOutlineLevel(newLevel)) {
      $rewriteLeadingMarker(node, markerOf(level), markerOf(newLevel));
    }
  }
}

/**
 * Replaces the marker at the start of an outline paragraph's text. The usual case edits the first text run in
 * place and keeps the runs after it; a marker spread over several runs collapses the text into one plain run.
 */
export function $rewriteLeadingMarker(outline: OutlineNode, oldMarker: string, newMarker: string): void {
  const text = outline.getTextContent();
  if (!text.startsWith(oldMarker)) {
    return;
  }
  const first = outline.getFirstChild();
  if ($isTextNode(first) && first.getTextContent().startsWith(oldMarker)) {
    first.setTextContent(newMarker + first.getTextContent().slice(oldMarker.length));
    return;
  }
  $replaceWithPlainText(outline, newMarker + text.slice(oldMarker.length));
}

/** Replaces all runs of a block by one plain text run (no format, no comment mark) holding the text. */
export function $replaceWithPlainText(block: ElementNode, text: string): void {
  block.clear();
  if (text !== '') {
    block.append($createTextNode(text));
  }
}
