// A manual page break: an invisible block that makes the page count start a new page at the next script
// paragraph. It takes no room and cannot be reached with the arrow keys; the page separators draw the page ends.
import {
  $applyNodeReplacement,
  DecoratorNode,
  type DOMConversionMap,
  type DOMExportOutput,
  type LexicalNode,
  type NodeKey,
  type SerializedLexicalNode,
} from 'lexical';
import { storedBareNode } from '../stored/storedForm';

export const PAGE_BREAK_TYPE = 'page-break';
export const PAGE_BREAK_ATTRIBUTE = 'data-page-break';

export class PageBreakNode extends DecoratorNode<null> {
  static override getType(): string {
    return PAGE_BREAK_TYPE;
  }

  static override clone(node: PageBreakNode): PageBreakNode {
    return new PageBreakNode(node.__key);
  }

  constructor(key?: NodeKey) {
    super(key);
  }

  override createDOM(): HTMLElement {
    const element = document.createElement('div');
    element.className = 'page-break';
    element.setAttribute(PAGE_BREAK_ATTRIBUTE, 'true');
    return element;
  }

  override updateDOM(): boolean {
    return false;
  }

  override decorate(): null {
    return null;
  }

  override isInline(): false {
    return false;
  }

  override isKeyboardSelectable(): boolean {
    return false;
  }

  override getTextContent(): string {
    return '';
  }

  static override importDOM(): DOMConversionMap | null {
    return {
      div: (element: HTMLElement) =>
        element.getAttribute(PAGE_BREAK_ATTRIBUTE) === 'true'
          ? { conversion: () => ({ node: $createPageBreakNode() }), priority: 1 }
          : null,
    };
  }

  override exportDOM(): DOMExportOutput {
    const element = document.createElement('div');
    element.setAttribute(PAGE_BREAK_ATTRIBUTE, 'true');
    element.style.breakAfter = 'page';
    return { element };
  }

  static override importJSON(_serialized: SerializedLexicalNode): PageBreakNode {
    return $createPageBreakNode();
  }

  override exportJSON(): SerializedLexicalNode {
    return storedBareNode(PAGE_BREAK_TYPE) as SerializedLexicalNode;
  }
}

export function $createPageBreakNode(): PageBreakNode {
  return $applyNodeReplacement(new PageBreakNode());
}

export function $isPageBreakNode(node: LexicalNode | null | undefined): node is PageBreakNode {
  return node instanceof PageBreakNode;
}
