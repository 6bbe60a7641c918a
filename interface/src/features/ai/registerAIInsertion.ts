// Puts an AI answer into the open script's editor: new scenes after the last block, a new version of a scene in
// place of everything from its scene heading up to the next scene heading. Each is one editor change pushed as its
// own undo step, so Ctrl+Z right after brings back exactly what was there (caret included), and the ordinary save,
// entity and version roads take it from there. Before a scene is replaced, the text as it stands is kept as the
// version "Before AI: {title}".
import { $createTextNode, $getRoot, HISTORY_PUSH_TAG, type LexicalEditor, type LexicalNode, type NodeKey } from 'lexical';
import { toast } from '../../components/toast';
import { $createScriptParagraphNode, $isScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { writeStoredDocument } from '../../document/stored/writeStoredDocument';
import type { ParsedLine } from '../../engine/api';
import { useAIStore, type PendingRegeneration } from '../../stores/AIStore';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceApi } from '../../stores/workspaceEngine';
import { playArrival } from './arrivalEffect';
import { registerInsertionTarget } from './insertionTargets';

const PREFIX = '[AIPlugin]';

function $paragraphsOf(lines: ParsedLine[]): LexicalNode[] {
  return lines.map((line) => $createScriptParagraphNode(line.type).append($createTextNode(line.content)));
}

export function $isSceneHeading(node: LexicalNode): boolean {
  return $isScriptParagraphNode(node) && node.getScriptType() === 'heading' && node.getTextContent().trim() !== '';
}

/**
 * The scene heading of a scene at position `index` of the scene list. The list follows the last save, so the
 * writer may have typed a heading above it since: a heading with the scene's title nearest that position wins.
 */
export function $findSceneHeading(index: number, title: string): LexicalNode | null {
  const headings = $getRoot().getChildren().filter($isSceneHeading);
  const wanted = title.trim();
  let best: LexicalNode | null = null;
  let distance = Infinity;
  headings.forEach((heading, position) => {
    if (heading.getTextContent().trim() === wanted && Math.abs(position - index) < distance) {
      best = heading;
      distance = Math.abs(position - index);
    }
  });
  return best ?? headings[index] ?? null;
}

export function $appendLines(lines: ParsedLine[]): NodeKey[] {
  const root = $getRoot();
  const nodes = $paragraphsOf(lines);
  root.append(...nodes);
  return nodes.map((node) => node.getKey());
}

/** Replaces the scene opened by `heading`; answers the new paragraphs' keys. */
export function $replaceSceneAt(heading: LexicalNode, lines: ParsedLine[]): NodeKey[] {
  const range: LexicalNode[] = [heading];
  for (let next = heading.getNextSibling(); next !== null && !$isSceneHeading(next); next = next.getNextSibling()) {
    range.push(next);
  }
  const nodes = $paragraphsOf(lines);
  const last = range[range.length - 1]!;
  let anchor: LexicalNode = last;
  for (const node of nodes) {
    anchor.insertAfter(node);
    anchor = node;
  }
  for (const node of range) node.remove();
  return nodes.map((node) => node.getKey());
}

function appendPending(editor: LexicalEditor, lines: ParsedLine[]): void {
  let keys: NodeKey[] = [];
  editor.update(() => {
    keys = $appendLines(lines);
  }, { tag: HISTORY_PUSH_TAG, discrete: true });
  console.info(`${PREFIX} Appended ${lines.length} lines to editor`);
  playArrival(editor, keys);
}

function replacePending(editor: LexicalEditor, scriptId: string, pending: PendingRegeneration): void {
  const scenes = [...useScriptStore.getState().scenes].sort((a, b) => a.documentOrder - b.documentOrder);
  const position = scenes.findIndex((scene) => scene.id === pending.sceneId);
  if (position < 0) {
    console.warn(`${PREFIX} Scene ${pending.sceneId} not found for regeneration`);
    return;
  }
  const before = writeStoredDocument(editor.getEditorState());
  let keys: NodeKey[] | null = null;
  editor.update(() => {
    const heading = $findSceneHeading(position, pending.sceneTitle);
    if (heading === null) {
      console.warn(`${PREFIX} Could not find heading at index ${position} for scene: ${pending.sceneTitle}`);
      return;
    }
    keys = $replaceSceneAt(heading, pending.content);
  }, { tag: HISTORY_PUSH_TAG, discrete: true });
  if (keys === null) return;
  console.info(`${PREFIX} Regenerated scene "${pending.sceneTitle}" with ${pending.content.length} lines`);
  // The text as it stood is kept before the replaced one is saved (the save waits for the pause).
  workspaceApi()
    .ai.keepBeforeRegeneration({
      scriptId,
      content: before,
      sceneTitle: pending.sceneTitle,
      userId: useUserStore.getState().currentUser?.id ?? null,
    })
    .catch((error: unknown) => {
      console.error(`${PREFIX} Could not keep the scene before regeneration:`, error);
      toast.warning('ai.versionNotKept');
    });
  playArrival(editor, keys);
}

/** Takes the answers meant for this editor's script as soon as they arrive. Returns the teardown. */
export function registerAIInsertion(editor: LexicalEditor, scriptId: string): () => void {
  const take = () => {
    const state = useAIStore.getState();
    if (state.pendingContent !== null && state.pendingContent.scriptId === scriptId) {
      const { lines } = state.pendingContent;
      state.setPendingContent(null);
      appendPending(editor, lines);
    }
    if (state.pendingRegeneration !== null && state.pendingRegeneration.scriptId === scriptId) {
      const pending = state.pendingRegeneration;
      state.setPendingRegeneration(null);
      replacePending(editor, scriptId, pending);
    }
  };
  const unregisterTarget = registerInsertionTarget(scriptId);
  const unsubscribe = useAIStore.subscribe((state, previous) => {
    if (state.pendingContent !== previous.pendingContent || state.pendingRegeneration !== previous.pendingRegeneration) {
      take();
    }
  });
  take();
  return () => {
    unsubscribe();
    unregisterTarget();
  };
}
