// Every node kind a script's editor registers. The text, line break, tab and plain paragraph kinds are the
// framework's own; the stored document allows exactly these kinds.
import { LineBreakNode, ParagraphNode, TabNode, TextNode, type Klass, type LexicalNode } from 'lexical';
import { InlineCommentNode } from './InlineCommentNode';
import { OutlineNode } from './OutlineNode';
import { PageBreakNode } from './PageBreakNode';
import { ScriptParagraphNode } from './ScriptParagraphNode';

export const SCRIPT_NODES: readonly Klass<LexicalNode>[] = [
  ScriptParagraphNode,
  OutlineNode,
  PageBreakNode,
  InlineCommentNode,
  ParagraphNode,
  TextNode,
  LineBreakNode,
  TabNode,
];

export { $createInlineCommentNode, $isInlineCommentNode, InlineCommentNode } from './InlineCommentNode';
export { $createOutlineNode, $isOutlineNode, isValidOutlineLevel, OutlineNode, type OutlineLevel } from './OutlineNode';
export { $createPageBreakNode, $isPageBreakNode, PageBreakNode } from './PageBreakNode';
export { $createScriptParagraphNode, $isScriptParagraphNode, ScriptParagraphNode } from './ScriptParagraphNode';
