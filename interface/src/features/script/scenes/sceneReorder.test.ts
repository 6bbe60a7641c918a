import { describe, expect, it } from 'vitest';
import type { OutlineEntry, SceneEntry } from '../../../stores/projectTreeTypes';
import { reorderRecords } from './sceneReorder';

const scene = (id: string, documentOrder: number): SceneEntry => ({
  id,
  documentOrder,
  number: 0,
  title: id,
  characters: [],
});
const outline = (id: string, documentOrder: number): OutlineEntry => ({ id, level: 1, title: id, documentOrder });

describe('reorderRecords', () => {
  // prologue outline, A, act-one outline (belongs to A), B, C
  const scenes = [scene('A', 1), scene('B', 3), scene('C', 4)];
  const outlines = [outline('prologue', 0), outline('act-one', 2)];
  const order = (lists: ReturnType<typeof reorderRecords>) =>
    [...lists.scenes, ...lists.outlines].sort((a, b) => a.documentOrder - b.documentOrder).map((entry) => entry.id);

  it.each([
    ['the last scene to the top', 2, 0, ['prologue', 'C', 'A', 'act-one', 'B']],
    ['the first scene down, its outline with it', 0, 1, ['prologue', 'B', 'A', 'act-one', 'C']],
    ['the first scene to the end', 0, 2, ['prologue', 'B', 'C', 'A', 'act-one']],
  ])('moves %s', (_, from, to, expected) => {
    const lists = reorderRecords(scenes, outlines, from, to);
    expect(order(lists)).toEqual(expected);
    expect(lists.scenes.map((entry) => entry.number)).toEqual([1, 2, 3]);
    expect([...lists.scenes, ...lists.outlines].map((entry) => entry.documentOrder).sort()).toEqual([0, 1, 2, 3, 4]);
  });

  it('leaves the lists as they are for a position the list does not have', () => {
    expect(reorderRecords(scenes, outlines, 0, 3)).toEqual({ scenes, outlines });
  });
});
