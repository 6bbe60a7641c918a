// Moving a whole scene: the records (scenes renumbered, outlines carried with the scene they follow) and the text
// (the scene's heading with every node up to the next scene heading). Both are plain, so the reorder plugin can do
// them in one step and undo them together.
import { $getRoot, type LexicalNode } from 'lexical';
import type { OutlineEntry, SceneEntry } from '../../../stores/projectTreeTypes';
import { $isSceneHeading } from './sceneHeadings';

export interface ReorderedLists {
  scenes: SceneEntry[];
  outlines: OutlineEntry[];
}

/**
 * The lists after moving the scene at `from` to `to` (positions among the scenes from 0). Each outline belongs to the
 * last scene before it in the old order (those before every scene to none); the new sequence is the outlines of none,
 * then each scene in its new order followed by its outlines. Scenes are numbered 1, 2, 3 ... and every record gets
 * its place in the new sequence as `documentOrder`. Out of range, the lists come back as they are.
 */
export function reorderRecords(scenes: SceneEntry[], outlines: OutlineEntry[], from: number, to: number): ReorderedLists {
  const ordered = [...scenes].sort((a, b) => a.documentOrder - b.documentOrder);
  if (from === to || ordered.length <= Math.max(from, to) || from < 0 || to < 0) return { scenes, outlines };
  const moved = [...ordered];
  const [scene] = moved.splice(from, 1);
  moved.splice(to, 0, scene as SceneEntry);

  const sortedOutlines = [...outlines].sort((a, b) => a.documentOrder - b.documentOrder);
  const ownerOf = (outline: OutlineEntry): string | null => {
    let owner: string | null = null;
    for (const candidate of ordered) {
      if (candidate.documentOrder < outline.documentOrder) owner = candidate.id;
    }
    return owner;
  };
  const byOwner = new Map<string | null, OutlineEntry[]>();
  for (const outline of sortedOutlines) {
    const owner = ownerOf(outline);
    byOwner.set(owner, [...(byOwner.get(owner) ?? []), outline]);
  }
  let order = 0;
  const nextOutlines: OutlineEntry[] = [];
  for (const outline of byOwner.get(null) ?? []) nextOutlines.push({ ...outline, documentOrder: order++ });
  const nextScenes: SceneEntry[] = [];
  moved.forEach((entry, index) => {
    nextScenes.push({ ...entry, number: index + 1, documentOrder: order++ });
    for (const outline of byOwner.get(entry.id) ?? []) nextOutlines.push({ ...outline, documentOrder: order++ });
  });
  return { scenes: nextScenes, outlines: nextOutlines };
}

export type MoveFailure =
  | 'SceneReorderPlugin: No children in root'
  | 'SceneReorderPlugin: Index out of bounds'
  | 'SceneReorderPlugin: Invalid source group'
  | 'SceneReorderPlugin: Invalid target group'
  | 'SceneReorderPlugin: First source node is null'
  | 'SceneReorderPlugin: Target anchor not attached';

/** The top-level nodes split into scene groups; nodes before the first scene heading belong to none. */
export function $sceneGroups(): LexicalNode[][] {
  const groups: LexicalNode[][] = [];
  for (const child of $getRoot().getChildren()) {
    if ($isSceneHeading(child)) groups.push([child]);
    else groups[groups.length - 1]?.push(child);
  }
  return groups;
}

/**
 * Moves the nodes of scene group `from` after the last node of group `to` (moving down) or before its first node
 * (moving up), and puts the caret at the start of the moved heading. Returns the failure, or null when moved; on a
 * failure the document is unchanged.
 */
export function $moveSceneGroup(from: number, to: number): MoveFailure | null {
  if ($getRoot().getChildrenSize() === 0) return 'SceneReorderPlugin: No children in root';
  const groups = $sceneGroups();
  if (from < 0 || to < 0 || from >= groups.length || to >= groups.length) return 'SceneReorderPlugin: Index out of bounds';
  const source = groups[from] as LexicalNode[];
  const target = groups[to] as LexicalNode[];
  if (source.length === 0) return 'SceneReorderPlugin: Invalid source group';
  if (target.length === 0) return 'SceneReorderPlugin: Invalid target group';
  const first = source[0];
  if (first === undefined) return 'SceneReorderPlugin: First source node is null';
  const anchor = from < to ? target[target.length - 1] : target[0];
  if (anchor === undefined || !anchor.isAttached()) return 'SceneReorderPlugin: Target anchor not attached';
  if (from < to) {
    let after = anchor;
    for (const node of source) {
      after.insertAfter(node);
      after = node;
    }
  } else {
    for (const node of source) anchor.insertBefore(node);
  }
  if ('selectStart' in first && typeof first.selectStart === 'function') first.selectStart();
  return null;
}
