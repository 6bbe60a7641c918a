// A compact notation for script documents in tests: one string per block, "type:text", where type is an element
// type ("action", "character" ...), "#1" to "#3" for outline paragraphs, "p" for a plain paragraph or
// "page-break". A "|" in the text marks the caret. Reading a document back gives the same notation.
import {
  $createParagraphNode,
  $createTextNode,
  $getRoot,
  $isElementNode,
  $isParagraphNode,
  $isTextNode,
  type ElementNode,
  type LexicalEditor,
  type LexicalNode,
} from 'lexical';
import {
  $createOutlineNode,
  $createPageBreakNode,
  $createScriptParagraphNode,
  $isOutlineNode,
  $isPageBreakNode,
  $isScriptParagraphNode,
} from '../document/nodes/scriptNodes';
import { $offsetInBlock, $rangeSelection, $topLevelBlockOf } from '../editor/element-flow/selectionPlace';

const CARET = '|';

function $createBlockFromNotation(kind: string): ElementNode {
  if (kind === 'p') {
    return $createParagraphNode();
  }
  const outline = /^#([0-9])$/.exec(kind);
  if (outline !== null) {
    return $createOutlineNode(Number(outline[1]));
  }
  return $createScriptParagraphNode(kind);
}

/** Replaces the editor's content by the blocks described and puts the caret where "|" stands. */
export function setDocument(editor: LexicalEditor, blocks: readonly string[]): void {
  editor.update(
    () => {
      const root = $getRoot();
      root.clear();
      let caretPlaced = false;
      for (const description of blocks) {
        if (description === 'page-break') {
          root.append($createPageBreakNode());
          continue;
        }
        const separator = description.indexOf(':');
        const kind = description.slice(0, separator);
        const text = description.slice(separator + 1);
        const block = $createBlockFromNotation(kind);
        root.append(block);
        const caret = text.indexOf(CARET);
        const plain = text.replace(CARET, '');
        if (plain !== '') {
          const run = $createTextNode(plain);
          block.append(run);
          if (caret >= 0) {
            run.select(caret, caret);
            caretPlaced = true;
          }
        } else if (caret >= 0) {
          block.select(0, 0);
          caretPlaced = true;
        }
      }
      if (!caretPlaced) {
        root.selectEnd();
      }
    },
    { discrete: true },
  );
}

function $notationOf(block: LexicalNode, caretBlock: LexicalNode | null, caretOffset: number): string {
  if ($isPageBreakNode(block)) {
    return 'page-break';
  }
  let kind: string;
  if ($isScriptParagraphNode(block)) {
    kind = block.getScriptType();
  } else if ($isOutlineNode(block)) {
    kind = `#${block.getOutlineLevel()}`;
  } else if ($isParagraphNode(block)) {
    kind = 'p';
  } else {
    kind = block.getType();
  }
  let text = block.getTextContent();
  if (caretBlock !== null && block.is(caretBlock)) {
    text = text.slice(0, caretOffset) + CARET + text.slice(caretOffset);
  }
  return `${kind}:${text}`;
}

/** The document in the notation, with "|" at the caret (collapsed selections only). */
export function readDocument(editor: LexicalEditor): string[] {
  return editor.getEditorState().read(() => {
    const selection = $rangeSelection();
    let caretBlock: LexicalNode | null = null;
    let caretOffset = 0;
    if (selection !== null && selection.isCollapsed()) {
      caretBlock = $topLevelBlockOf(selection.anchor);
      if ($isElementNode(caretBlock)) {
        caretOffset = $offsetInBlock(selection.anchor, caretBlock);
      }
    }
    return $getRoot()
      .getChildren()
      .map((block) => $notationOf(block, caretBlock, caretOffset));
  });
}

/** The text runs of the document, for checks on formats and comment marks. */
export function readRuns(editor: LexicalEditor): { type: string; text: string; format: number }[] {
  return editor.getEditorState().read(() =>
    $getRoot()
      .getAllTextNodes()
      .filter($isTextNode)
      .map((run) => ({ type: run.getType(), text: run.getTextContent(), format: run.getFormat() })),
  );
}
