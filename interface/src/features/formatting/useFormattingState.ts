// What the formatting bar shows as active: the text formats of the selection, and the element the anchor lies in
// (an outline paragraph, else the script paragraph found the same way). Recomputed on every change of the editor,
// selection changes included.
import { $getSelection, $isRangeSelection, type LexicalEditor, type LexicalNode } from 'lexical';
import { useEffect, useState } from 'react';
import { $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { $outlineAbove } from '../../editor/formatting/outlineLevel';

export interface FormattingState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  inOutline: boolean;
  scriptType: string | null;
}

const NONE: FormattingState = { bold: false, italic: false, underline: false, inOutline: false, scriptType: null };

function $scriptTypeAbove(node: LexicalNode): string | null {
  for (let current: LexicalNode | null = node; current !== null; current = current.getParent()) {
    if ($isScriptParagraphNode(current)) return current.getScriptType();
  }
  return null;
}

function $formattingState(): FormattingState {
  const selection = $getSelection();
  if (!$isRangeSelection(selection)) return NONE;
  const anchor = selection.anchor.getNode();
  const inOutline = $outlineAbove(anchor) !== null;
  return {
    bold: selection.hasFormat('bold'),
    italic: selection.hasFormat('italic'),
    underline: selection.hasFormat('underline'),
    inOutline,
    scriptType: inOutline ? null : $scriptTypeAbove(anchor),
  };
}

function same(a: FormattingState, b: FormattingState): boolean {
  return (
    a.bold === b.bold &&
    a.italic === b.italic &&
    a.underline === b.underline &&
    a.inOutline === b.inOutline &&
    a.scriptType === b.scriptType
  );
}

export function useFormattingState(editor: LexicalEditor | null): FormattingState {
  const [state, setState] = useState<FormattingState>(NONE);
  useEffect(() => {
    if (editor === null) {
      setState(NONE);
      return undefined;
    }
    const read = () => {
      const next = editor.getEditorState().read($formattingState);
      setState((previous) => (same(previous, next) ? previous : next));
    };
    read();
    return editor.registerUpdateListener(read);
  }, [editor]);
  return state;
}
