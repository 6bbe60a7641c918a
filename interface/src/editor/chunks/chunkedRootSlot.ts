// The script's blocks on the page in chunk boxes. The blocks stay the root's children in the document (the stored
// form is unchanged); only their elements are grouped, a few dozen at a time, into `<div class="script-chunk">`
// boxes, each split before a scene heading where it can be. The browser then lays out, paints and checks the
// visibility of about sixty boxes on a 150-page script instead of three thousand: a key press costs what its chunk
// costs, whatever the script's length.
//
// The editor's reconciler places a root's children through this slot, but it also takes a few shortcuts that
// expect them to be the root element's own children. Each is met here:
// - the next block is read as the element's `nextSibling`: a block's siblings are read across chunk edges;
// - a removed block is detached only when its parent is the root element: blocks left behind are swept after the
//   pass (their key no longer names them);
// - a block replaced or the block cursor placed goes through the root element's own `insertBefore`,
//   `replaceChild` and `removeChild`: those find the chunk holding the block;
// - selection points inside a chunk or between chunks are turned into the root's child index here.
import {
  $createParagraphNode,
  $getRoot,
  $getSelection,
  $isRangeSelection,
  $isRootNode,
  DEFAULT_EDITOR_DOM_CONFIG,
  ElementNode,
  type DOMSlotForNode,
  type ElementDOMSlot,
  type LexicalEditor,
  type LexicalNode,
} from 'lexical';

export const SCRIPT_CHUNK_CLASS = 'script-chunk';

/** A chunk with more blocks than this is split in two. */
const CHUNK_MOST_BLOCKS = 72;
/** Blocks appended at the end (a script loaded) start a new chunk at a scene heading once a chunk holds this many. */
const CHUNK_SPLIT_FROM = 32;
/** A run of blocks none of which may start a chunk (a long exchange of speeches) is cut at this many all the same. */
const CHUNK_HARD_LIMIT = 2 * CHUNK_MOST_BLOCKS;
/** A chunk with fewer blocks than this is joined to the one before it. */
const CHUNK_FEWEST_BLOCKS = 8;

const HEADING_CLASS = 'script-paragraph--heading';
const SUBHEADING_CLASS = 'script-paragraph--subheading';
const ACTION_CLASS = 'script-paragraph--action';

const nativeNextSibling = Object.getOwnPropertyDescriptor(Node.prototype, 'nextSibling')?.get;
const nativePreviousSibling = Object.getOwnPropertyDescriptor(Node.prototype, 'previousSibling')?.get;
const nativeInsertBefore = Node.prototype.insertBefore;
const nativeReplaceChild = Node.prototype.replaceChild;
const nativeRemoveChild = Node.prototype.removeChild;

function nextOf(node: Node): Node | null {
  return nativeNextSibling === undefined ? node.nextSibling : (nativeNextSibling.call(node) as Node | null);
}

function previousOf(node: Node): Node | null {
  return nativePreviousSibling === undefined ? node.previousSibling : (nativePreviousSibling.call(node) as Node | null);
}

export function isChunk(node: Node | null | undefined): node is HTMLDivElement {
  return node instanceof HTMLDivElement && node.classList.contains(SCRIPT_CHUNK_CLASS);
}

function chunksOf(root: HTMLElement): HTMLDivElement[] {
  const chunks: HTMLDivElement[] = [];
  for (const child of root.children) if (isChunk(child)) chunks.push(child);
  return chunks;
}

function newChunk(): HTMLDivElement {
  const chunk = document.createElement('div');
  chunk.className = SCRIPT_CHUNK_CLASS;
  return chunk;
}

const adopted = new WeakSet<Node>();

/** A block's siblings, read across chunk edges, as the reconciler walks them. */
function adoptBlock(block: Node): void {
  if (adopted.has(block)) return;
  adopted.add(block);
  Object.defineProperty(block, 'nextSibling', {
    configurable: true,
    get(this: Node): Node | null {
      const next = nextOf(this);
      if (next !== null || !isChunk(this.parentNode)) return next;
      for (let chunk = nextOf(this.parentNode); isChunk(chunk); chunk = nextOf(chunk)) {
        if (chunk.firstChild !== null) return chunk.firstChild;
      }
      return null;
    },
  });
  Object.defineProperty(block, 'previousSibling', {
    configurable: true,
    get(this: Node): Node | null {
      const previous = previousOf(this);
      if (previous !== null || !isChunk(this.parentNode)) return previous;
      for (let chunk = previousOf(this.parentNode); isChunk(chunk); chunk = previousOf(chunk)) {
        if (chunk.lastChild !== null) return chunk.lastChild;
      }
      return null;
    },
  });
}

const patchedRoots = new WeakSet<HTMLElement>();

/** The root element's own child operations reach blocks inside chunks. */
function patchRootElement(root: HTMLElement): void {
  if (patchedRoots.has(root)) return;
  patchedRoots.add(root);
  const holder = (child: Node | null): Node => (child !== null && isChunk(child.parentNode) ? child.parentNode : root);
  Object.defineProperties(root, {
    insertBefore: {
      configurable: true,
      value<T extends Node>(node: T, child: Node | null): T {
        return nativeInsertBefore.call(holder(child), node, child) as T;
      },
    },
    replaceChild: {
      configurable: true,
      value<T extends Node>(node: Node, child: T): T {
        if (isChunk(child.parentNode)) adoptBlock(node);
        return nativeReplaceChild.call(holder(child), node, child) as T;
      },
    },
    removeChild: {
      configurable: true,
      value<T extends Node>(child: T): T {
        return nativeRemoveChild.call(holder(child), child) as T;
      },
    },
  });
}

function is(block: Element | null | undefined, className: string): boolean {
  return block !== null && block !== undefined && block.classList.contains(className);
}

// A chunk's box holds its blocks' margins (the browser does not let them meet a neighbour's across it), and the
// last block of a chunk gives up its bottom margin. A chunk therefore starts only at a block whose own top margin is
// at least any block's bottom margin: a scene heading, a subheading or action. A cue, speech or transition stays
// with what it follows, which also keeps the gap between a speech and the next cue.
function startsChunk(block: Element | null | undefined): boolean {
  return is(block, HEADING_CLASS) || is(block, SUBHEADING_CLASS) || is(block, ACTION_CLASS);
}

/** Where an oversized chunk is cut: at the scene heading nearest its middle, else at action nearest it. */
function splitIndex(blocks: readonly Element[]): number {
  const middle = Math.floor(blocks.length / 2);
  for (const fits of [(block: Element | undefined) => is(block, HEADING_CLASS), startsChunk]) {
    for (let distance = 0; distance < middle - CHUNK_FEWEST_BLOCKS; distance += 1) {
      for (const index of [middle - distance, middle + distance]) if (fits(blocks[index])) return index;
    }
  }
  return middle;
}

// The editor exports the slot class as a type only; its constructor is the one an element's own slot is made with.
const ElementSlotClass = ElementNode.prototype.getDOMSlot.call(undefined, document.createElement('div'))
  .constructor as new (element: HTMLElement, before?: Node | null, after?: Node | null) => ElementDOMSlot<HTMLElement>;

class ChunkedRootSlot extends ElementSlotClass {
  constructor(
    element: HTMLElement,
    before: Node | null | undefined,
    after: Node | null | undefined,
    private readonly editor: LexicalEditor,
    private readonly blockCount: number,
  ) {
    super(element, before, after);
  }

  override withBefore(before: Node | null | undefined): ChunkedRootSlot {
    return new ChunkedRootSlot(this.element, before, this.after, this.editor, this.blockCount);
  }

  override withAfter(after: Node | null | undefined): ChunkedRootSlot {
    return new ChunkedRootSlot(this.element, this.before, after, this.editor, this.blockCount);
  }

  override insertChild(dom: Node): this {
    adoptBlock(dom);
    const before = this.before;
    if (before !== null && isChunk(before.parentNode)) {
      nativeInsertBefore.call(before.parentNode, dom, before);
      return this;
    }
    this.chunkForAppending(dom).appendChild(dom);
    return this;
  }

  override removeChild(dom: Node): this {
    dom.parentNode?.removeChild(dom);
    return this;
  }

  override replaceChild(dom: Node, previous: Node): this {
    adoptBlock(dom);
    previous.parentNode?.replaceChild(dom, previous);
    return this;
  }

  override getFirstChild(): ChildNode | null {
    for (const chunk of chunksOf(this.element)) if (chunk.firstChild !== null) return chunk.firstChild;
    return null;
  }

  override resolveChildIndex(
    element: ElementNode,
    elementDOM: HTMLElement,
    initialDOM: Node,
    initialOffset: number,
  ): [node: ElementNode, idx: number] {
    const size = element.getChildrenSize();
    if (initialDOM === this.element) {
      let index = 0;
      const children = this.element.childNodes;
      for (let position = 0; position < Math.min(initialOffset, children.length); position += 1) {
        const child = children[position];
        if (isChunk(child)) index += this.blocksIn(child);
      }
      return [element, Math.min(index, size)];
    }
    if (isChunk(initialDOM) && initialDOM.parentNode === this.element) {
      let index = 0;
      for (let chunk = previousOf(initialDOM); chunk !== null; chunk = previousOf(chunk)) {
        if (isChunk(chunk)) index += this.blocksIn(chunk);
      }
      const blocks = initialDOM.childNodes;
      for (let position = 0; position < Math.min(initialOffset, blocks.length); position += 1) {
        if (this.keyOf(blocks[position]) !== undefined) index += 1;
      }
      return [element, Math.min(index, size)];
    }
    return super.resolveChildIndex(element, elementDOM, initialDOM, initialOffset);
  }

  // Called by the reconciler on the root after every pass over its children (twice: leading, then trailing): the
  // moment to mend the chunks, with the editor's own DOM observer still paused.
  override setDecoratorBoundaryAnchor(edge: 'leading' | 'trailing', enabled: boolean): void {
    if (edge === 'trailing') this.mendChunks();
    super.setDecoratorBoundaryAnchor(edge, enabled);
  }

  private keyOf(node: Node | undefined): string | undefined {
    if (node === undefined) return undefined;
    return (node as unknown as Record<string, string | undefined>)[`__lexicalKey_${this.editor.getKey()}`];
  }

  private blocksIn(chunk: HTMLElement): number {
    let count = 0;
    for (const child of chunk.childNodes) if (this.keyOf(child) !== undefined) count += 1;
    return count;
  }

  private chunkForAppending(dom: Node): HTMLDivElement {
    const chunks = chunksOf(this.element);
    const last = chunks.at(-1);
    if (last !== undefined && dom instanceof Element) {
      const count = last.childElementCount;
      const newScene = count >= CHUNK_SPLIT_FROM && is(dom, HEADING_CLASS);
      const full = (count >= CHUNK_MOST_BLOCKS && startsChunk(dom)) || count >= CHUNK_HARD_LIMIT;
      if (!(newScene || full)) return last;
    } else if (last !== undefined) {
      return last;
    }
    const chunk = newChunk();
    nativeInsertBefore.call(this.element, chunk, this.getDecoratorBoundaryAnchor('trailing'));
    return chunk;
  }

  private mendChunks(): void {
    let chunks = chunksOf(this.element);
    let placed = 0;
    for (const chunk of chunks) placed += chunk.childElementCount;
    if (placed !== this.blockCount) {
      // Blocks the reconciler removed stay where they were; their key no longer names them.
      for (const chunk of chunks) {
        for (const block of [...chunk.children]) {
          const key = this.keyOf(block);
          if (key !== undefined && this.editor.getElementByKey(key) !== block) block.remove();
        }
      }
    }
    for (const chunk of chunks) {
      if (chunk.childElementCount === 0) chunk.remove();
      else if (chunk.childElementCount > CHUNK_MOST_BLOCKS) this.split(chunk);
    }
    chunks = chunksOf(this.element);
    for (let index = 1; index < chunks.length; index += 1) {
      const previous = chunks[index - 1];
      const chunk = chunks[index];
      if (previous === undefined || chunk === undefined) continue;
      const small = chunk.childElementCount < CHUNK_FEWEST_BLOCKS || previous.childElementCount < CHUNK_FEWEST_BLOCKS;
      if (small && previous.childElementCount + chunk.childElementCount <= CHUNK_MOST_BLOCKS) {
        previous.append(...chunk.childNodes);
        chunk.remove();
        chunks.splice(index, 1);
        index -= 1;
        continue;
      }
      for (let first = chunk.firstElementChild; first !== null && !startsChunk(first); first = chunk.firstElementChild) {
        if (previous.childElementCount >= CHUNK_HARD_LIMIT) break;
        previous.appendChild(first);
      }
      if (chunk.childElementCount === 0) {
        chunk.remove();
        chunks.splice(index, 1);
        index -= 1;
      }
    }
  }

  private split(chunk: HTMLDivElement): void {
    const blocks = [...chunk.children];
    const tail = newChunk();
    tail.append(...blocks.slice(splitIndex(blocks)));
    nativeInsertBefore.call(this.element, tail, nextOf(chunk));
    if (tail.childElementCount > CHUNK_MOST_BLOCKS) this.split(tail);
    if (chunk.childElementCount > CHUNK_MOST_BLOCKS) this.split(chunk);
  }
}

/** The editor's hook for where a node's children are placed: the root's go into chunks. */
export function $getChunkedDOMSlot<N extends LexicalNode>(node: N, dom: HTMLElement, editor: LexicalEditor): DOMSlotForNode<N> {
  if ($isRootNode(node)) {
    patchRootElement(dom);
    return new ChunkedRootSlot(dom, null, null, editor, node.__size) as DOMSlotForNode<N>;
  }
  return node.getDOMSlot(dom) as DOMSlotForNode<N>;
}

/**
 * The editor's initial state with the chunked root: installs the hook before the root element is first drawn, then
 * seeds the one empty paragraph an editor starts with.
 */
export function chunkedInitialState(editor: LexicalEditor): void {
  editor._config.dom = { ...DEFAULT_EDITOR_DOM_CONFIG, ...editor._config.dom, $getDOMSlot: $getChunkedDOMSlot };
  $getRoot().append($createParagraphNode());
}

const CARET_CHUNK_CLASS = 'script-chunk--caret';

/** The place in the page of a point between the root's blocks: before its block at `index`, or after the last. */
function pointBetweenBlocks(editor: LexicalEditor, index: number): [Node, number] | null {
  const blocks = $getRoot().getChildren();
  const next = blocks[index];
  const element = next !== undefined ? editor.getElementByKey(next.getKey()) : null;
  if (element !== null && isChunk(element.parentNode)) {
    return [element.parentNode, Array.prototype.indexOf.call(element.parentNode.childNodes, element) as number];
  }
  const last = blocks.at(-1);
  const lastElement = next === undefined && last !== undefined ? editor.getElementByKey(last.getKey()) : null;
  if (lastElement !== null && isChunk(lastElement.parentNode)) {
    return [lastElement.parentNode, lastElement.parentNode.childNodes.length];
  }
  return null;
}

/**
 * A caret between two blocks (beside a page break) is placed in the page by the editor as an offset among the root
 * element's own children, which are chunks: it is put back between the blocks it names, inside their chunk, so the
 * browser's keys move on from there.
 */
function $placeCaretBetweenBlocks(editor: LexicalEditor, placed: { point: [Node, number] | null }): void {
  const selection = $getSelection();
  const between =
    $isRangeSelection(selection) &&
    selection.isCollapsed() &&
    selection.anchor.type === 'element' &&
    $isRootNode(selection.anchor.getNode());
  const point = between ? pointBetweenBlocks(editor, selection.anchor.offset) : null;
  const domSelection = window.getSelection();
  const root = editor.getRootElement();
  const focused = root !== null && root.contains(document.activeElement);
  // Placed once for each caret: the browser may then move the caret to the nearest text as it draws it.
  const same = point !== null && placed.point !== null && point[0] === placed.point[0] && point[1] === placed.point[1];
  placed.point = point;
  if (point === null || domSelection === null || !focused || same) return;
  domSelection.collapse(point[0], point[1]);
}

/**
 * Keeps the chunk holding the caret (and the end of a selection) drawn. A chunk the browser skips has no layout, and
 * the browser places its own caret by layout: a caret put into a skipped chunk (the start of the script after the
 * whole script was replaced from its middle) would take the next key to the first drawn text instead.
 */
export function registerCaretChunk(editor: LexicalEditor): () => void {
  let marked: HTMLElement[] = [];
  const placed: { point: [Node, number] | null } = { point: null };
  return editor.registerUpdateListener(({ editorState }) => {
    editorState.read(() => $placeCaretBetweenBlocks(editor, placed));
    const selection = window.getSelection();
    const wanted = [selection?.anchorNode, selection?.focusNode]
      .map((node) => (node instanceof Element ? node : (node?.parentElement ?? null))?.closest(`.${SCRIPT_CHUNK_CLASS}`))
      .filter((chunk): chunk is HTMLElement => chunk instanceof HTMLElement);
    if (wanted.length === marked.length && wanted.every((chunk, index) => chunk === marked[index])) return;
    for (const chunk of marked) if (!wanted.includes(chunk)) chunk.classList.remove(CARET_CHUNK_CLASS);
    for (const chunk of wanted) chunk.classList.add(CARET_CHUNK_CLASS);
    marked = wanted;
  });
}
