// Where a drop in the tree leads. A script dropped on another project goes to the end of that project; a script
// dropped on a script of its own project takes that script's place; a project dropped on another project of its
// section takes that project's place. Every other drop (on the section header, on a script of another project, on
// itself) changes nothing.
import type { ProjectEntry } from '../../stores/projectTreeTypes';

export type DragId = `project:${string}` | `script:${string}` | `section:${string}`;

export type DropOutcome =
  | { kind: 'reorderProject'; projectId: string; newIndex: number }
  | { kind: 'reorderScript'; scriptId: string; projectId: string; newIndex: number }
  | { kind: 'moveScript'; scriptId: string; fromProjectId: string; toProjectId: string; index: number }
  | { kind: 'none' };

export function dragId(kind: 'project' | 'script' | 'section', id: string): DragId {
  return `${kind}:${id}`;
}

function parse(id: string): { kind: string; id: string } {
  const colon = id.indexOf(':');
  return { kind: id.slice(0, colon), id: id.slice(colon + 1) };
}

export function dropOutcome(active: string, over: string | null, section: readonly ProjectEntry[]): DropOutcome {
  const none: DropOutcome = { kind: 'none' };
  if (over === null || over === active) return none;
  const from = parse(active);
  const to = parse(over);
  if (from.kind === 'project') {
    if (to.kind !== 'project') return none;
    const newIndex = section.findIndex((project) => project.id === to.id);
    return newIndex < 0 || !section.some((project) => project.id === from.id)
      ? none
      : { kind: 'reorderProject', projectId: from.id, newIndex };
  }
  if (from.kind !== 'script') return none;
  const owner = section.find((project) => project.scripts.some((script) => script.id === from.id));
  if (owner === undefined) return none;
  if (to.kind === 'project') {
    const target = section.find((project) => project.id === to.id);
    if (target === undefined || target.id === owner.id) return none;
    return { kind: 'moveScript', scriptId: from.id, fromProjectId: owner.id, toProjectId: target.id, index: target.scripts.length };
  }
  if (to.kind === 'script') {
    const newIndex = owner.scripts.findIndex((script) => script.id === to.id);
    return newIndex < 0 ? none : { kind: 'reorderScript', scriptId: from.id, projectId: owner.id, newIndex };
  }
  return none;
}
