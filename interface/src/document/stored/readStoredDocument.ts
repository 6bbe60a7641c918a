// Reads a stored document. Reading succeeds or fails as a whole: the text is parsed and every node checked first
// (JSON syntax, known node kinds, blocks only at the top, runs only inside paragraphs, attribute types), and only a
// document that passed is turned into editor nodes. Key order carries no meaning here.
import {
  $createLineBreakNode,
  $createParagraphNode,
  $createTabNode,
  $createTextNode,
  $getRoot,
  type ElementFormatType,
  type ElementNode,
  type LexicalNode,
  type TextModeType,
  type TextNode,
} from 'lexical';
import { $createInlineCommentNode } from '../nodes/InlineCommentNode';
import { $createOutlineNode } from '../nodes/OutlineNode';
import { $createPageBreakNode } from '../nodes/PageBreakNode';
import { $createScriptParagraphNode } from '../nodes/ScriptParagraphNode';
import { DEFAULT_COMMENT_COLOR } from '../palette';

interface RunAttributes {
  readonly detail: number;
  readonly format: number;
  readonly mode: TextModeType;
  readonly style: string;
}

export type ParsedRun =
  | ({ readonly kind: 'text'; readonly text: string } & RunAttributes)
  | ({ readonly kind: 'inline-comment'; readonly text: string; readonly commentId: string; readonly color: string } & RunAttributes)
  | ({ readonly kind: 'tab' } & RunAttributes)
  | { readonly kind: 'linebreak' };

interface BlockAttributes {
  readonly direction: 'ltr' | 'rtl' | null;
  readonly format: ElementFormatType;
  readonly indent: number;
  readonly textFormat: number;
  readonly textStyle: string;
  readonly children: readonly ParsedRun[];
}

export type ParsedBlock =
  | ({ readonly kind: 'script-paragraph'; readonly scriptType: string } & BlockAttributes)
  | ({ readonly kind: 'outline'; readonly outlineLevel: number } & BlockAttributes)
  | ({ readonly kind: 'paragraph' } & BlockAttributes)
  | { readonly kind: 'page-break' };

export interface ParsedDocument {
  /** The root's writing direction, kept as read. */
  readonly direction: 'ltr' | 'rtl' | null;
  readonly blocks: readonly ParsedBlock[];
}

export type ReadResult = { success: true; document: ParsedDocument } | { success: false; error: string };

const KNOWN_TYPES = new Set([
  'root',
  'script-paragraph',
  'outline',
  'page-break',
  'paragraph',
  'text',
  'inline-comment',
  'linebreak',
  'tab',
]);
const ELEMENT_FORMATS: readonly string[] = ['', 'left', 'start', 'center', 'right', 'end', 'justify'];
const TEXT_MODES: readonly string[] = ['normal', 'token', 'segmented'];

class InvalidDocument extends Error {}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function fail(message: string): never {
  throw new InvalidDocument(message);
}

function optionalInteger(node: JsonObject, key: string, fallback: number): number {
  const value = node[key];
  if (value === undefined) {
    return fallback;
  }
  return typeof value === 'number' && Number.isInteger(value) ? value : fail(`"${key}" of a ${String(node.type)} node must be an integer`);
}

function optionalString(node: JsonObject, key: string, fallback: string): string {
  const value = node[key];
  if (value === undefined) {
    return fallback;
  }
  return typeof value === 'string' ? value : fail(`"${key}" of a ${String(node.type)} node must be a string`);
}

function requiredString(node: JsonObject, key: string): string {
  const value = node[key];
  return typeof value === 'string' ? value : fail(`a ${String(node.type)} node needs a string "${key}"`);
}

function nodeType(value: unknown): string {
  if (!isObject(value) || typeof value.type !== 'string') {
    fail('every node must be an object with a string "type"');
  }
  if (!KNOWN_TYPES.has(value.type)) {
    fail(`unknown node type "${value.type}"`);
  }
  return value.type;
}

function childrenOf(node: JsonObject): unknown[] {
  const children = node.children ?? [];
  return Array.isArray(children) ? children : fail(`"children" of a ${String(node.type)} node must be an array`);
}

function runAttributes(node: JsonObject): RunAttributes {
  const mode = optionalString(node, 'mode', 'normal');
  if (!TEXT_MODES.includes(mode)) {
    fail(`unknown text mode "${mode}"`);
  }
  return {
    detail: optionalInteger(node, 'detail', 0),
    format: optionalInteger(node, 'format', 0),
    mode: mode as TextModeType,
    style: optionalString(node, 'style', ''),
  };
}

function parseRun(value: unknown): ParsedRun {
  const type = nodeType(value);
  const node = value as JsonObject;
  switch (type) {
    case 'text':
      return { kind: 'text', text: requiredString(node, 'text'), ...runAttributes(node) };
    case 'inline-comment':
      return {
        kind: 'inline-comment',
        text: requiredString(node, 'text'),
        commentId: requiredString(node, 'commentId'),
        color: optionalString(node, 'color', DEFAULT_COMMENT_COLOR),
        ...runAttributes(node),
      };
    case 'tab':
      return { kind: 'tab', ...runAttributes(node) };
    case 'linebreak':
      return { kind: 'linebreak' };
    default:
      return fail(`a ${type} node cannot stand inside a paragraph`);
  }
}

function directionOf(node: JsonObject): 'ltr' | 'rtl' | null {
  const direction = node.direction ?? null;
  if (direction !== null && direction !== 'ltr' && direction !== 'rtl') {
    fail(`unknown direction ${JSON.stringify(direction)}`);
  }
  return direction;
}

function blockAttributes(node: JsonObject): BlockAttributes {
  const direction = directionOf(node);
  const format = optionalString(node, 'format', '');
  if (!ELEMENT_FORMATS.includes(format)) {
    fail(`unknown block alignment "${format}"`);
  }
  return {
    direction,
    format: format as ElementFormatType,
    indent: optionalInteger(node, 'indent', 0),
    textFormat: optionalInteger(node, 'textFormat', 0),
    textStyle: optionalString(node, 'textStyle', ''),
    children: childrenOf(node).map(parseRun),
  };
}

function parseBlock(value: unknown): ParsedBlock {
  const type = nodeType(value);
  const node = value as JsonObject;
  switch (type) {
    case 'script-paragraph':
      return { kind: 'script-paragraph', scriptType: requiredString(node, 'scriptType'), ...blockAttributes(node) };
    case 'outline': {
      const level = node.outlineLevel;
      if (typeof level !== 'number' || !Number.isInteger(level)) {
        fail('an outline node needs an integer "outlineLevel"');
      }
      return { kind: 'outline', outlineLevel: level, ...blockAttributes(node) };
    }
    case 'paragraph':
      return { kind: 'paragraph', ...blockAttributes(node) };
    case 'page-break':
      return { kind: 'page-break' };
    default:
      return fail(`a ${type} node cannot stand at the top level`);
  }
}

/** Parses and checks a stored document without touching any editor. */
export function readStoredDocument(text: string): ReadResult {
  try {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch (cause) {
      return { success: false, error: `not valid JSON: ${(cause as Error).message}` };
    }
    if (!isObject(parsed) || !isObject(parsed.root)) {
      fail('the document must be an object with a "root" node');
    }
    if (nodeType(parsed.root) !== 'root') {
      fail('"root" must hold the root node');
    }
    const root = parsed.root;
    return { success: true, document: { direction: directionOf(root), blocks: childrenOf(root).map(parseBlock) } };
  } catch (cause) {
    if (cause instanceof InvalidDocument) {
      return { success: false, error: cause.message };
    }
    throw cause;
  }
}

function $applyRunAttributes<T extends TextNode>(node: T, run: RunAttributes): T {
  node.setFormat(run.format).setStyle(run.style).setMode(run.mode).setDetail(run.detail);
  return node;
}

function $createRun(run: ParsedRun): LexicalNode {
  switch (run.kind) {
    case 'text':
      return $applyRunAttributes($createTextNode(run.text), run);
    case 'inline-comment':
      return $applyRunAttributes($createInlineCommentNode(run.text, run.commentId, run.color), run);
    case 'tab':
      return $applyRunAttributes($createTabNode(), run);
    case 'linebreak':
      return $createLineBreakNode();
  }
}

function $fillBlock(block: ElementNode, parsed: BlockAttributes): ElementNode {
  block.setDirection(parsed.direction);
  block.setFormat(parsed.format);
  block.setIndent(parsed.indent);
  block.setTextFormat(parsed.textFormat);
  block.setTextStyle(parsed.textStyle);
  block.append(...parsed.children.map($createRun));
  return block;
}

export function $createBlock(parsed: ParsedBlock): LexicalNode {
  switch (parsed.kind) {
    case 'script-paragraph':
      return $fillBlock($createScriptParagraphNode(parsed.scriptType), parsed);
    case 'outline':
      return $fillBlock($createOutlineNode(parsed.outlineLevel), parsed);
    case 'paragraph':
      return $fillBlock($createParagraphNode(), parsed);
    case 'page-break':
      return $createPageBreakNode();
  }
}

/** Replaces the whole content of the editor by a checked document (call inside an update). */
export function $replaceDocument(document: ParsedDocument): void {
  const root = $getRoot();
  root.clear();
  root.setDirection(document.direction);
  root.append(...document.blocks.map($createBlock));
}
