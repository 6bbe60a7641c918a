// Backspace and Delete in an outline paragraph, before ordinary deletion. Backspace at the start (or right after
// the first hash sign, when what remains is no marker) turns the outline paragraph back into an action paragraph;
// Delete in an outline paragraph that holds only its marker removes it. Both promote the paragraph's section, so
// the outline structure below it moves up one level instead of dangling.
import {
  $addUpdateTag,
  $createTextNode,
  $getRoot,
  $isDecoratorNode,
  $isElementNode,
  $isTextNode,
  KEY_BACKSPACE_COMMAND,
  KEY_DELETE_COMMAND,
  mergeRegister,
  type LexicalEditor,
} from 'lexical';
import { $isOutlineNode, isValidOutlineLevel, type OutlineNode } from '../../document/nodes/OutlineNode';
import { $createScriptParagraphNode, type ScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { markerLevel, markerOf, stripLeadingHashes } from '../../document/outline/outlineMarkers';
import { $promoteSection } from '../../document/outline/outlineStructure';
import { OUTLINE_TRANSFORM_TAG } from '../../document/updateTags';
import { ELEMENT_FLOW_KEY_PRIORITY } from './priorities';
import { $offsetInBlock, $rangeSelection } from './selectionPlace';

/**
 * Turns an outline paragraph back into an action paragraph: its section is promoted, the text loses its leading
 * hash signs and the white space after them, and the caret goes to the start of the new paragraph.
 */
export function $turnOutlineBack(outline: OutlineNode): ScriptParagraphNode {
  $promoteSection(outline);
  const action = $createScriptParagraphNode('action');
  const text = stripLeadingHashes(outline.getTextContent());
  if (text !== '') {
    action.append($createTextNode(text));
  }
  outline.replace(action);
  action.selectStart();
  $addUpdateTag(OUTLINE_TRANSFORM_TAG);
  return action;
}

/** The outline paragraph whose text run holds the anchor, when there is one. */
function $outlineAtAnchor(): OutlineNode | null {
  const selection = $rangeSelection();
  if (selection === null || selection.anchor.type !== 'text' || !$isTextNode(selection.anchor.getNode())) {
    return null;
  }
  const block = selection.anchor.getNode().getTopLevelElement();
  return $isOutlineNode(block) ? block : null;
}

/** Backspace in an outline paragraph; false leaves the key to ordinary deletion. */
export function $outlineBackspace(): boolean {
  const selection = $rangeSelection();
  const outline = $outlineAtAnchor();
  if (selection === null || outline === null || !selection.isCollapsed()) {
    return false;
  }
  const caret = $offsetInBlock(selection.anchor, outline);
  const text = outline.getTextContent();
  if (caret === 0) {
    $turnOutlineBack(outline);
    return true;
  }
  if (caret === 1 && text.startsWith('#')) {
    // With a marker left ("## Seq" becoming "# Seq") the ordinary deletion runs and the marker rule lowers the
    // level; with none left, the paragraph stops being an outline.
    if (markerLevel(text.slice(1)) !== null) {
      return false;
    }
    $turnOutlineBack(outline);
    return true;
  }
  return false;
}

/** Delete in an outline paragraph that holds nothing but its marker; false leaves the key to ordinary deletion. */
export function $outlineDelete(): boolean {
  const outline = $outlineAtAnchor();
  if (outline === null) {
    return false;
  }
  const level = outline.getOutlineLevel();
  const text = outline.getTextContent();
  if (!isValidOutlineLevel(level) || (text !== markerOf(level) && text.trim() !== markerOf(level).trim())) {
    return false;
  }
  $promoteSection(outline);
  let next = outline.getNextSibling();
  while (next !== null && $isDecoratorNode(next)) {
    next = next.getNextSibling();
  }
  outline.remove();
  if ($isElementNode(next)) {
    next.selectStart();
  } else if ($getRoot().getChildrenSize() === 0) {
    // The text never ends up without a block: an empty action paragraph takes the removed one's place.
    const empty = $createScriptParagraphNode('action');
    $getRoot().append(empty);
    empty.selectStart();
  } else {
    $getRoot().selectEnd();
  }
  $addUpdateTag(OUTLINE_TRANSFORM_TAG);
  return true;
}

export function registerOutlineKeys(editor: LexicalEditor): () => void {
  const handle = (rule: () => boolean) => (event: KeyboardEvent | null) => {
    if (!rule()) {
      return false;
    }
    event?.preventDefault();
    return true;
  };
  return mergeRegister(
    editor.registerCommand(KEY_BACKSPACE_COMMAND, handle($outlineBackspace), ELEMENT_FLOW_KEY_PRIORITY),
    editor.registerCommand(KEY_DELETE_COMMAND, handle($outlineDelete), ELEMENT_FLOW_KEY_PRIORITY),
  );
}
