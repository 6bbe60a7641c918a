// The comment runs that tie a note to the text. A note marks whole runs: the runs of a target paragraph, or the runs
// the selection touches (with a plain caret, the run that holds it); each becomes a comment run with the same text
// and format bits. Recolouring and unmarking reach every run of the note anywhere in the document.
import {
  $getNodeByKey,
  $getRoot,
  $getSelection,
  $isElementNode,
  $isRangeSelection,
  $isTextNode,
  $createTextNode,
  type LexicalNode,
  type NodeKey,
  type TextNode,
} from 'lexical';
import { $createInlineCommentNode, $isInlineCommentNode, type InlineCommentNode } from '../../../document/nodes/InlineCommentNode';

function isPlainOrCommentRun(node: LexicalNode): node is TextNode {
  return $isTextNode(node) && (node.getType() === 'text' || $isInlineCommentNode(node)) && node.getTextContent() !== '';
}

/** The runs a new note would mark: those of `targetKey`'s paragraph, or those the selection touches. */
export function $runsToMark(targetKey: string | undefined): TextNode[] {
  if (targetKey !== undefined) {
    const target = $getNodeByKey(targetKey);
    if (!$isElementNode(target)) return [];
    return target.getChildren().filter(isPlainOrCommentRun);
  }
  const selection = $getSelection();
  if (!$isRangeSelection(selection)) return [];
  if (selection.isCollapsed()) {
    const node = selection.anchor.getNode();
    if (isPlainOrCommentRun(node)) return [node];
    // A caret at a paragraph's edge sits on the paragraph itself: its runs are the ones meant.
    return $isElementNode(node) ? node.getChildren().filter(isPlainOrCommentRun) : [];
  }
  return selection.getNodes().filter(isPlainOrCommentRun);
}

/** The other notes whose runs a new mark would take over. */
export function $marksTakenOver(targetKey: string | undefined): string[] {
  const ids = new Set<string>();
  for (const run of $runsToMark(targetKey)) {
    if ($isInlineCommentNode(run)) ids.add(run.getCommentId());
  }
  return [...ids];
}

/** Marks the runs for a new note; returns how many runs were marked. */
export function $markRuns(targetKey: string | undefined, commentId: string, color: string): number {
  const runs = $runsToMark(targetKey);
  let first: InlineCommentNode | null = null;
  for (const run of runs) {
    const comment = $createInlineCommentNode(run.getTextContent(), commentId, color);
    comment.setFormat(run.getFormat()).setStyle(run.getStyle()).setDetail(run.getDetail());
    run.replace(comment);
    first ??= comment;
  }
  return runs.length;
}

function $commentRuns(commentId: string): InlineCommentNode[] {
  const found: InlineCommentNode[] = [];
  const walk = (node: LexicalNode): void => {
    if ($isInlineCommentNode(node)) {
      if (node.getCommentId() === commentId) found.push(node);
      return;
    }
    if ($isElementNode(node)) for (const child of node.getChildren()) walk(child);
  };
  walk($getRoot());
  return found;
}

export function $recolorMarks(commentId: string, color: string): number {
  const runs = $commentRuns(commentId);
  for (const run of runs) run.setColor(color);
  return runs.length;
}

/** Turns every run of the note back into plain text with the same text and format bits. */
export function $unmarkRuns(commentId: string): number {
  const runs = $commentRuns(commentId);
  for (const run of runs) {
    const plain = $createTextNode(run.getTextContent());
    plain.setFormat(run.getFormat()).setStyle(run.getStyle()).setDetail(run.getDetail());
    run.replace(plain);
  }
  return runs.length;
}

/** The note marks present in the document. */
export function $commentIds(): Set<string> {
  const ids = new Set<string>();
  const walk = (node: LexicalNode): void => {
    if ($isInlineCommentNode(node)) ids.add(node.getCommentId());
    else if ($isElementNode(node)) for (const child of node.getChildren()) walk(child);
  };
  walk($getRoot());
  return ids;
}

export type { NodeKey };
