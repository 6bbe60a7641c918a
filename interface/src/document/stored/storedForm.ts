// The stored form of each node kind: the JSON object that the stored document holds for it, with its keys in the
// order the format fixes. Objects are built key by key in that order, so JSON.stringify writes them exactly.
import type { ElementNode, TextNode } from 'lexical';

/** One node of a stored document. Key order matters when writing, not when reading. */
export type StoredNode = { [key: string]: unknown; type: string };

/** Block keys shared by script, outline and plain paragraphs, up to and including "version". */
function blockHead(node: ElementNode, type: string): StoredNode {
  return {
    children: [],
    direction: node.getDirection(),
    format: node.getFormatType(),
    indent: node.getIndent(),
    type,
    version: 1,
  };
}

/** A script or outline paragraph: "textFormat" and "textStyle" only when set, then the block's own attribute. */
export function storedParagraphBlock(
  node: ElementNode,
  type: string,
  ownKey: string,
  ownValue: unknown,
): StoredNode {
  const stored = blockHead(node, type);
  const textFormat = node.getTextFormat();
  if (textFormat !== 0) {
    stored.textFormat = textFormat;
  }
  const textStyle = node.getTextStyle();
  if (textStyle !== '') {
    stored.textStyle = textStyle;
  }
  stored[ownKey] = ownValue;
  return stored;
}

/** A plain paragraph always writes "textFormat" and "textStyle". */
export function storedPlainParagraph(node: ElementNode): StoredNode {
  const stored = blockHead(node, 'paragraph');
  stored.textFormat = node.getTextFormat();
  stored.textStyle = node.getTextStyle();
  return stored;
}

/** Text runs, tabs and comment runs share these keys; a comment run appends its own. */
export function storedTextRun(node: TextNode, type: string): StoredNode {
  return {
    detail: node.getDetail(),
    format: node.getFormat(),
    mode: node.getMode(),
    style: node.getStyle(),
    text: node.getTextContent(),
    type,
    version: 1,
  };
}

/** Nodes without attributes or children: page breaks and line breaks. */
export function storedBareNode(type: string): StoredNode {
  return { type, version: 1 };
}
