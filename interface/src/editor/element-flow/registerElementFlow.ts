// The element flow of the script editor: Enter, Tab and Shift+Tab between screenplay elements, outline markers and
// outline keys, page-break deletion, Escape, Ctrl+Home and Ctrl+End, paste, and the blocking of drag and drop. Each
// rule is registered on its own; this function puts them on one editor and returns one teardown.
import { mergeRegister, type LexicalEditor } from 'lexical';
import { registerDocumentEdgeKeys } from './documentEdgeKeys';
import { registerDragAndDropBlock } from './dragAndDrop';
import { registerEnterKey } from './enterKey';
import { registerEscapeKey } from './escapeKey';
import { registerOutlineKeys } from './outlineKeys';
import { registerOutlineMarkerRule } from './outlineMarkerRule';
import { registerPageBreakDeletion } from './pageBreakDeletion';
import { registerPaste } from './paste/registerPaste';
import { registerTabKey } from './tabKey';

export interface ElementFlowOptions {
  /** A paragraph became an outline paragraph: hidden outlines must be shown. */
  readonly onOutlineCreated?: () => void;
  /** Escape was pressed in the script text (an expanded title page collapses). */
  readonly onEscape?: () => void;
}

export function registerElementFlow(editor: LexicalEditor, options: ElementFlowOptions = {}): () => void {
  return mergeRegister(
    registerEnterKey(editor),
    registerTabKey(editor),
    registerOutlineMarkerRule(editor, options.onOutlineCreated ? { onOutlineCreated: options.onOutlineCreated } : {}),
    registerOutlineKeys(editor),
    registerPageBreakDeletion(editor),
    registerEscapeKey(editor, options.onEscape),
    registerDocumentEdgeKeys(editor),
    registerPaste(editor),
    registerDragAndDropBlock(editor),
  );
}
