// Plain text pasted into the script: every line feed (or CR LF) starts a new paragraph of the element type being
// pasted into (an action paragraph after an outline paragraph; the Enter table does not apply), every tab becomes a
// tab run, and a single line break at the very end is dropped.
import { $createTabNode, $getSelection, $isRangeSelection, type RangeSelection } from 'lexical';

function $currentRange(): RangeSelection {
  const selection = $getSelection();
  if (!$isRangeSelection(selection)) {
    throw new Error('Pasting plain text lost the text selection');
  }
  return selection;
}

export function splitPastedLines(text: string): string[][] {
  const normalized = text.replace(/\r\n/g, '\n');
  const withoutTrailingBreak = normalized.endsWith('\n') ? normalized.slice(0, -1) : normalized;
  return withoutTrailingBreak.split('\n').map((line) => line.split('\t'));
}

export function $insertPlainText(selection: RangeSelection, text: string): void {
  if (!selection.isCollapsed()) {
    selection.removeText();
  }
  splitPastedLines(text).forEach((pieces, lineIndex) => {
    if (lineIndex > 0) {
      $currentRange().insertParagraph();
    }
    pieces.forEach((piece, pieceIndex) => {
      if (pieceIndex > 0) {
        $currentRange().insertNodes([$createTabNode()]);
      }
      if (piece !== '') {
        $currentRange().insertText(piece);
      }
    });
  });
}
