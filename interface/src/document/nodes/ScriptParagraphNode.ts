// A script paragraph: one screenplay element (scene heading, action, character cue ...) whose element type lives in
// `scriptType`. Unknown types read from a stored document are kept as they are and shown without element styling.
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
import { DEFAULT_SCRIPT_TYPE, isKnownScriptType, type ScriptType } from '../scriptTypes';
import { storedParagraphBlock } from '../stored/storedForm';

export type SerializedScriptParagraphNode = SerializedElementNode & { scriptType: string };

export const SCRIPT_PARAGRAPH_TYPE = 'script-paragraph';
export const SCRIPT_TYPE_ATTRIBUTE = 'data-script-type';

export class ScriptParagraphNode extends ElementNode {
  __scriptType: string;

  static override getType(): string {
    return SCRIPT_PARAGRAPH_TYPE;
  }

  static override clone(node: ScriptParagraphNode): ScriptParagraphNode {
    return new ScriptParagraphNode(node.__scriptType, node.__key);
  }

  constructor(scriptType: string = DEFAULT_SCRIPT_TYPE, key?: NodeKey) {
    super(key);
    this.__scriptType = scriptType;
  }

  getScriptType(): string {
    return this.getLatest().__scriptType;
  }

  setScriptType(scriptType: string): this {
    const writable = this.getWritable();
    writable.__scriptType = scriptType;
    return writable;
  }

  // Display ----------------------------------------------------------------------------------------------------

  override createDOM(_config: EditorConfig): HTMLElement {
    const element = document.createElement('p');
    applyScriptTypeToDOM(element, this.__scriptType);
    return element;
  }

  override updateDOM(previous: this, element: HTMLElement): boolean {
    if (previous.__scriptType !== this.__scriptType) {
      applyScriptTypeToDOM(element, this.__scriptType);
    }
    return false;
  }

  static override importDOM(): DOMConversionMap | null {
    return {
      p: (element: HTMLElement) =>
        element.hasAttribute(SCRIPT_TYPE_ATTRIBUTE)
          ? { conversion: convertScriptParagraphElement, priority: 1 }
          : null,
    };
  }

  override exportDOM(): DOMExportOutput {
    const element = document.createElement('p');
    element.setAttribute(SCRIPT_TYPE_ATTRIBUTE, this.getScriptType());
    return { element };
  }

  // Stored form ------------------------------------------------------------------------------------------------

  static override importJSON(serialized: SerializedScriptParagraphNode): ScriptParagraphNode {
    return $createScriptParagraphNode(serialized.scriptType).updateFromJSON(serialized);
  }

  override updateFromJSON(serialized: LexicalUpdateJSON<SerializedScriptParagraphNode>): this {
    return super.updateFromJSON(serialized).setScriptType(String(serialized.scriptType ?? DEFAULT_SCRIPT_TYPE));
  }

  override exportJSON(): SerializedScriptParagraphNode {
    return storedParagraphBlock(this, SCRIPT_PARAGRAPH_TYPE, 'scriptType', this.getScriptType()) as never;
  }

  // Editing ----------------------------------------------------------------------------------------------------

  /** Enter continues a script paragraph with the same element type and direction. */
  override insertNewAfter(_selection: RangeSelection, restoreSelection = true): ScriptParagraphNode {
    const next = $createScriptParagraphNode(this.getScriptType());
    next.setDirection(this.getDirection());
    this.insertAfter(next, restoreSelection);
    return next;
  }
}

function applyScriptTypeToDOM(element: HTMLElement, scriptType: string): void {
  element.setAttribute(SCRIPT_TYPE_ATTRIBUTE, scriptType);
  // Only the known element types get the column and their styling; an unknown type is drawn as bare text.
  element.className = isKnownScriptType(scriptType)
    ? `script-block script-paragraph script-paragraph--${scriptType}`
    : 'script-paragraph';
}

function convertScriptParagraphElement(element: HTMLElement): DOMConversionOutput {
  const scriptType = element.getAttribute(SCRIPT_TYPE_ATTRIBUTE) ?? DEFAULT_SCRIPT_TYPE;
  return { node: $createScriptParagraphNode(scriptType) };
}

export function $createScriptParagraphNode(scriptType: ScriptType | string = DEFAULT_SCRIPT_TYPE): ScriptParagraphNode {
  return $applyNodeReplacement(new ScriptParagraphNode(scriptType));
}

export function $isScriptParagraphNode(node: LexicalNode | null | undefined): node is ScriptParagraphNode {
  return node instanceof ScriptParagraphNode;
}
