import { describe, expect, it } from 'vitest';
import type { ProjectEntry } from '../../stores/projectTreeTypes';
import { dropOutcome } from './dropRules';

const script = (id: string, projectId: string) => ({
  id,
  title: id,
  projectId,
  isFavorite: false,
  scenes: [],
  characters: [],
  locations: [],
  props: [],
});

const section: ProjectEntry[] = [
  { id: 'a', name: 'A', isPrivate: true, scripts: [script('s1', 'a'), script('s2', 'a'), script('s3', 'a')] },
  { id: 'b', name: 'B', isPrivate: true, scripts: [script('s4', 'b')] },
  { id: 'c', name: 'C', isPrivate: true, scripts: [] },
];

describe('where a drop in the tree leads', () => {
  it.each([
    ['a script on another project goes to its end', 'script:s1', 'project:b', { kind: 'moveScript', scriptId: 's1', fromProjectId: 'a', toProjectId: 'b', index: 1 }],
    ['a script on an empty project goes first', 'script:s4', 'project:c', { kind: 'moveScript', scriptId: 's4', fromProjectId: 'b', toProjectId: 'c', index: 0 }],
    ['a script on a script of its project takes its place', 'script:s3', 'script:s1', { kind: 'reorderScript', scriptId: 's3', projectId: 'a', newIndex: 0 }],
    ['a project on another project takes its place', 'project:c', 'project:a', { kind: 'reorderProject', projectId: 'c', newIndex: 0 }],
    ['a script on its own project', 'script:s1', 'project:a', { kind: 'none' }],
    ['a script on a script of another project', 'script:s1', 'script:s4', { kind: 'none' }],
    ['a project on a script', 'project:a', 'script:s4', { kind: 'none' }],
    ['anything on the section header', 'script:s1', 'section:private', { kind: 'none' }],
    ['a drop outside the tree', 'project:a', null, { kind: 'none' }],
    ['a drop on itself', 'project:b', 'project:b', { kind: 'none' }],
  ] as const)('%s', (_, active, over, outcome) => {
    expect(dropOutcome(active, over, section)).toEqual(outcome);
  });
});
