// An outline paragraph: a planning heading at level 1 (act), 2 (sequence) or 3 (beat). Its text starts with the
// marker of its level ("# ", "## ", "### "), which the writer edits as ordinary text. A level outside 1 to 3 read
// from a stored document is kept, and the paragraph is then drawn without outline styling.
import {
  $applyNodeReplacement,
  ElementNode,
  type DOMConversionMap,
  type DOMConversionOutput,
  type DOMExportOutput,
  type EditorConfig,
  type LexicalNode,
  type LexicalUpdateJSON,
  type NodeKey,
  type RangeSelection,
  type SerializedElementNode,
} from 'lexical';
import { $createScriptParagraphNode, type ScriptParagraphNode } from './ScriptParagraphNode';
import { CONFIG } from '../../config/configuration';
import { displayTitle, isValidOutlineLevel, type OutlineLevel } from '../outline/outlineMarkers';
import { swatchColor } from '../palette';
import { storedParagraphBlock } from '../stored/storedForm';

// The level's rules live with the outline markers; the node hands them on to the code that reaches for the node.
export { isValidOutlineLevel, type OutlineLevel };
export type SerializedOutlineNode = SerializedElementNode & { outlineLevel: number };

export const OUTLINE_TYPE = 'outline';
export const OUTLINE_LEVEL_ATTRIBUTE = 'data-outline-level';

export class OutlineNode extends ElementNode {
  __outlineLevel: number;

  static override getType(): string {
    return OUTLINE_TYPE;
  }

  static override clone(node: OutlineNode): OutlineNode {
    return new OutlineNode(node.__outlineLevel, node.__key);
  }

  constructor(outlineLevel = 1, key?: NodeKey) {
    super(key);
    this.__outlineLevel = outlineLevel;
  }

  getOutlineLevel(): number {
    return this.getLatest().__outlineLevel;
  }

  /** The text without the marker of the paragraph's own level. */
  getDisplayTitle(): string {
    return displayTitle(this.getTextContent(), this.getOutlineLevel());
  }

  setOutlineLevel(outlineLevel: number): this {
    const writable = this.getWritable();
    writable.__outlineLevel = outlineLevel;
    return writable;
  }

  // Display ----------------------------------------------------------------------------------------------------

  override createDOM(_config: EditorConfig): HTMLElement {
    const element = document.createElement('div');
    applyOutlineLevelToDOM(element, this.__outlineLevel);
    return element;
  }

  override updateDOM(previous: this, element: HTMLElement): boolean {
    if (previous.__outlineLevel !== this.__outlineLevel) {
      applyOutlineLevelToDOM(element, this.__outlineLevel);
    }
    return false;
  }

  static override importDOM(): DOMConversionMap | null {
    return {
      div: (element: HTMLElement) =>
        element.hasAttribute(OUTLINE_LEVEL_ATTRIBUTE) ? { conversion: convertOutlineElement, priority: 1 } : null,
    };
  }

  override exportDOM(): DOMExportOutput {
    const element = document.createElement('div');
    element.setAttribute(OUTLINE_LEVEL_ATTRIBUTE, String(this.getOutlineLevel()));
    return { element };
  }

  // Stored form ------------------------------------------------------------------------------------------------

  static override importJSON(serialized: SerializedOutlineNode): OutlineNode {
    return $createOutlineNode(serialized.outlineLevel).updateFromJSON(serialized);
  }

  override updateFromJSON(serialized: LexicalUpdateJSON<SerializedOutlineNode>): this {
    return super.updateFromJSON(serialized).setOutlineLevel(Number(serialized.outlineLevel ?? 1));
  }

  override exportJSON(): SerializedOutlineNode {
    return storedParagraphBlock(this, OUTLINE_TYPE, 'outlineLevel', this.getOutlineLevel()) as never;
  }

  // Editing ----------------------------------------------------------------------------------------------------

  /** Enter in an outline paragraph continues with an action paragraph. */
  override insertNewAfter(_selection: RangeSelection, restoreSelection = true): ScriptParagraphNode {
    const next = $createScriptParagraphNode('action');
    next.setDirection(this.getDirection());
    this.insertAfter(next, restoreSelection);
    return next;
  }
}

/** An outline's colour comes from its outline record; until one is known the border is neutral. */
const UNCOLOURED_OUTLINE = swatchColor(CONFIG.UNCOLORED_OUTLINE_COLOR).solid;

function applyOutlineLevelToDOM(element: HTMLElement, outlineLevel: number): void {
  if (element.style.getPropertyValue('--outline-color') === '') {
    element.style.setProperty('--outline-color', UNCOLOURED_OUTLINE);
  }
  element.setAttribute(OUTLINE_LEVEL_ATTRIBUTE, String(outlineLevel));
  element.className = isValidOutlineLevel(outlineLevel)
    ? `script-block outline outline--level-${outlineLevel}`
    : 'script-block outline-unstyled';
}

function convertOutlineElement(element: HTMLElement): DOMConversionOutput {
  const level = Number.parseInt(element.getAttribute(OUTLINE_LEVEL_ATTRIBUTE) ?? '1', 10);
  return { node: $createOutlineNode(Number.isInteger(level) ? level : 1) };
}

export function $createOutlineNode(outlineLevel: number = 1): OutlineNode {
  return $applyNodeReplacement(new OutlineNode(outlineLevel));
}

export function $isOutlineNode(node: LexicalNode | null | undefined): node is OutlineNode {
  return node instanceof OutlineNode;
}
