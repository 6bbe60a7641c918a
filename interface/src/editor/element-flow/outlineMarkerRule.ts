// Typing an outline marker: after each change, the text run holding the caret is checked for a marker at its
// start. A script paragraph whose caret stands right after the marker becomes an outline paragraph; an outline
// paragraph whose marker now says another level takes that level. The level is validated against the outline
// paragraphs before it, and the marker text rewritten when the level had to be lowered.
//
// The rule runs as an update listener and schedules its own change tagged "outline-transform". It skips changes
// carrying that tag (its own and those of the outline keys), undo and redo (which would otherwise redo the
// conversion the writer just undid), and changes that moved only the selection.
import {
  $createTextNode,
  $isTextNode,
  HISTORIC_TAG,
  type LexicalEditor,
} from 'lexical';
import { $createOutlineNode, $isOutlineNode, type OutlineNode } from '../../document/nodes/OutlineNode';
import { $isScriptParagraphNode, type ScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { markerLevel, markerOf } from '../../document/outline/outlineMarkers';
import { $replaceWithPlainText, $validatedLevelFor } from '../../document/outline/outlineStructure';
import { OUTLINE_TRANSFORM_TAG } from '../../document/updateTags';
import { $offsetInBlock, $rangeSelection } from './selectionPlace';

export interface OutlineMarkerOptions {
  /** Called when a paragraph becomes an outline paragraph, so that hidden outlines are shown. */
  readonly onOutlineCreated?: () => void;
}

type MarkerAction =
  | { kind: 'convert'; paragraph: ScriptParagraphNode; level: number }
  | { kind: 'relevel'; outline: OutlineNode; level: number };

/** What the marker rule would do at the current caret, if anything. */
export function $markerActionAtCaret(): MarkerAction | null {
  const selection = $rangeSelection();
  if (selection === null) {
    return null;
  }
  const run = selection.anchor.getNode();
  if (!$isTextNode(run) || selection.anchor.type !== 'text') {
    return null;
  }
  const level = markerLevel(run.getTextContent());
  if (level === null) {
    return null;
  }
  const block = run.getTopLevelElement();
  if ($isScriptParagraphNode(block) && selection.anchor.offset === markerOf(level).length) {
    return { kind: 'convert', paragraph: block, level };
  }
  if ($isOutlineNode(block) && block.getOutlineLevel() !== level) {
    return { kind: 'relevel', outline: block, level };
  }
  return null;
}

/** Replaces a script paragraph by an outline paragraph holding its text as one plain run, caret at the end. */
function $convertToOutline(paragraph: ScriptParagraphNode, markedLevel: number): void {
  const level = $validatedLevelFor(paragraph, markedLevel);
  let text = paragraph.getTextContent();
  const typedMarker = markerOf(markedLevel as 1 | 2 | 3);
  if (level !== markedLevel && text.startsWith(typedMarker)) {
    text = markerOf(level) + text.slice(typedMarker.length);
  }
  const outline = $createOutlineNode(level);
  outline.setDirection(paragraph.getDirection());
  if (text !== '') {
    outline.append($createTextNode(text));
  }
  paragraph.replace(outline);
  outline.selectEnd();
}

/** Gives an outline paragraph the validated level of its marker, rewriting the marker when it was lowered. */
function $relevelOutline(outline: OutlineNode, markedLevel: number): void {
  const level = $validatedLevelFor(outline, markedLevel);
  outline.setOutlineLevel(level);
  if (level === markedLevel) {
    return;
  }
  const typedMarker = markerOf(markedLevel as 1 | 2 | 3);
  const text = outline.getTextContent();
  if (!text.startsWith(typedMarker)) {
    return;
  }
  const selection = $rangeSelection();
  const caret = selection === null ? null : $offsetInBlock(selection.anchor, outline);
  const newMarker = markerOf(level);
  const newText = newMarker + text.slice(typedMarker.length);
  $replaceWithPlainText(outline, newText);
  // The caret keeps its place relative to the text: shifted left by the hash signs that were dropped, and never
  // past the new marker when it stood inside the old one.
  const run = outline.getFirstChild();
  if (caret !== null && $isTextNode(run)) {
    const shift = typedMarker.length - newMarker.length;
    const offset = caret >= typedMarker.length ? caret - shift : Math.max(0, Math.min(caret - shift, newMarker.length));
    run.select(offset, offset);
  }
}

export function registerOutlineMarkerRule(editor: LexicalEditor, options: OutlineMarkerOptions = {}): () => void {
  let ownChangePending = false;
  return editor.registerUpdateListener(({ editorState, tags, dirtyElements, dirtyLeaves }) => {
    if (ownChangePending || tags.has(OUTLINE_TRANSFORM_TAG) || tags.has(HISTORIC_TAG)) {
      return;
    }
    if (dirtyElements.size === 0 && dirtyLeaves.size === 0) {
      return;
    }
    const action = editorState.read($markerActionAtCaret);
    if (action === null) {
      return;
    }
    ownChangePending = true;
    editor.update(
      () => {
        // The tree may have moved on since the listener looked; decide again on the latest state.
        ownChangePending = false;
        const latest = $markerActionAtCaret();
        if (latest?.kind === 'convert') {
          $convertToOutline(latest.paragraph, latest.level);
          options.onOutlineCreated?.();
        } else if (latest?.kind === 'relevel') {
          $relevelOutline(latest.outline, latest.level);
        }
      },
      { tag: OUTLINE_TRANSFORM_TAG },
    );
  });
}
