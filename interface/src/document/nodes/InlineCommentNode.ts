// A comment run: text marked as belonging to a note. `commentId` names the note (all runs with the same id belong
// to it, possibly across paragraphs), `color` is a palette name. Pieces of a split comment run stay comment runs
// with the same id and colour, and comment runs never merge with neighbouring text.
import {
  $applyNodeReplacement,
  $getSelection,
  $isRangeSelection,
  TextNode,
  type DOMConversionMap,
  type DOMConversionOutput,
  type DOMExportOutput,
  type EditorConfig,
  type LexicalNode,
  type LexicalUpdateJSON,
  type NodeKey,
  type SerializedTextNode,
  type TextFormatType,
} from 'lexical';
import { DEFAULT_COMMENT_COLOR, swatchColor } from '../palette';
import { storedTextRun } from '../stored/storedForm';

export type SerializedInlineCommentNode = SerializedTextNode & { commentId: string; color: string };

export const INLINE_COMMENT_TYPE = 'inline-comment';
const EXPORTED_FORMAT_TAGS: readonly [TextFormatType, string][] = [
  ['bold', 'b'],
  ['italic', 'i'],
  ['strikethrough', 's'],
  ['underline', 'u'],
];
export const INLINE_COMMENT_CLASS = 'inline-comment';
export const COMMENT_ID_ATTRIBUTE = 'data-comment-id';
export const COMMENT_COLOR_ATTRIBUTE = 'data-comment-color';

export class InlineCommentNode extends TextNode {
  __commentId: string;
  __color: string;

  static override getType(): string {
    return INLINE_COMMENT_TYPE;
  }

  static override clone(node: InlineCommentNode): InlineCommentNode {
    return new InlineCommentNode(node.__text, node.__commentId, node.__color, node.__key);
  }

  constructor(text = '', commentId = '', color: string = DEFAULT_COMMENT_COLOR, key?: NodeKey) {
    super(text, key);
    this.__commentId = commentId;
    this.__color = color;
  }

  getCommentId(): string {
    return this.getLatest().__commentId;
  }

  getColor(): string {
    return this.getLatest().__color;
  }

  setColor(color: string): this {
    const writable = this.getWritable();
    writable.__color = color;
    return writable;
  }

  // Display ----------------------------------------------------------------------------------------------------

  override createDOM(config: EditorConfig): HTMLElement {
    const element = super.createDOM(config);
    applyCommentToDOM(element, this.__commentId, this.__color);
    return element;
  }

  override updateDOM(previous: this, element: HTMLElement, config: EditorConfig): boolean {
    const recreate = super.updateDOM(previous, element, config);
    if (previous.__commentId !== this.__commentId || previous.__color !== this.__color) {
      applyCommentToDOM(element, this.__commentId, this.__color);
    }
    return recreate;
  }

  static override importDOM(): DOMConversionMap | null {
    return {
      span: (element: HTMLElement) =>
        element.classList.contains(INLINE_COMMENT_CLASS) && element.hasAttribute(COMMENT_ID_ATTRIBUTE)
          ? { conversion: convertCommentElement, priority: 2 }
          : null,
    };
  }

  /** A span carrying the note, wrapped in the formatting tags other applications understand. */
  override exportDOM(): DOMExportOutput {
    const span = document.createElement('span');
    applyCommentToDOM(span, this.getCommentId(), this.getColor());
    span.style.whiteSpace = 'pre-wrap';
    span.textContent = this.getTextContent();
    let element: HTMLElement = span;
    for (const [format, tag] of EXPORTED_FORMAT_TAGS) {
      if (this.hasFormat(format)) {
        const wrapper = document.createElement(tag);
        wrapper.append(element);
        element = wrapper;
      }
    }
    return { element };
  }

  // Stored form ------------------------------------------------------------------------------------------------

  static override importJSON(serialized: SerializedInlineCommentNode): InlineCommentNode {
    return $createInlineCommentNode(serialized.text, serialized.commentId, serialized.color).updateFromJSON(
      serialized,
    );
  }

  override updateFromJSON(serialized: LexicalUpdateJSON<SerializedInlineCommentNode>): this {
    const writable = super.updateFromJSON(serialized).getWritable();
    writable.__commentId = String(serialized.commentId ?? '');
    writable.__color = String(serialized.color ?? DEFAULT_COMMENT_COLOR);
    return writable;
  }

  override exportJSON(): SerializedInlineCommentNode {
    const stored = storedTextRun(this, INLINE_COMMENT_TYPE);
    stored.commentId = this.getCommentId();
    stored.color = this.getColor();
    return stored as never;
  }

  // Editing ----------------------------------------------------------------------------------------------------

  /**
   * The base split makes plain text runs of every piece but the first; each such piece is swapped for a comment
   * run with the same text, format bits and note, and selection points on it move along with their offsets.
   */
  override splitText(...splitOffsets: number[]): TextNode[] {
    const pieces = super.splitText(...splitOffsets);
    const commentId = this.getCommentId();
    const color = this.getColor();
    return pieces.map((piece) => {
      if ($isInlineCommentNode(piece)) {
        return piece;
      }
      const comment = $createInlineCommentNode(piece.getTextContent(), commentId, color);
      comment.setFormat(piece.getFormat()).setStyle(piece.getStyle()).setDetail(piece.getDetail());
      const movedPoints = pointsOn(piece.getKey());
      piece.replace(comment);
      for (const { point, offset } of movedPoints) {
        point.set(comment.getKey(), offset, 'text');
      }
      return comment;
    });
  }
}

function pointsOn(key: NodeKey): { point: { set: (key: NodeKey, offset: number, type: 'text') => void }; offset: number }[] {
  const selection = $getSelection();
  if (!$isRangeSelection(selection)) {
    return [];
  }
  return [selection.anchor, selection.focus]
    .filter((point) => point.type === 'text' && point.key === key)
    .map((point) => ({ point, offset: point.offset }));
}

function applyCommentToDOM(element: HTMLElement, commentId: string, color: string): void {
  element.classList.add(INLINE_COMMENT_CLASS);
  element.setAttribute(COMMENT_ID_ATTRIBUTE, commentId);
  element.setAttribute(COMMENT_COLOR_ATTRIBUTE, color);
  // The highlight drawn in commenting mode; an unknown colour name falls back like every swatch.
  const swatch = swatchColor(color);
  element.style.setProperty('--comment-tint', swatch.tint);
  element.style.setProperty('--comment-solid', swatch.solid);
}

function convertCommentElement(element: HTMLElement): DOMConversionOutput {
  const commentId = element.getAttribute(COMMENT_ID_ATTRIBUTE) ?? '';
  const color = element.getAttribute(COMMENT_COLOR_ATTRIBUTE) ?? DEFAULT_COMMENT_COLOR;
  return { node: $createInlineCommentNode(element.textContent ?? '', commentId, color) };
}

export function $createInlineCommentNode(
  text: string,
  commentId: string,
  color: string = DEFAULT_COMMENT_COLOR,
): InlineCommentNode {
  return $applyNodeReplacement(new InlineCommentNode(text, commentId, color));
}

export function $isInlineCommentNode(node: LexicalNode | null | undefined): node is InlineCommentNode {
  return node instanceof InlineCommentNode;
}
