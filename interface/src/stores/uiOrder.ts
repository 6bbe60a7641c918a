// The writer's display order of projects and scripts, kept as JSON text in the preferences record ("uiOrder").
// Reading never fails: a missing or unreadable value, or one of the wrong shape, reads as empty lists and an empty map.

export interface UIOrder {
  privateProjects: string[];
  publicProjects: string[];
  /** Project id -> script ids in display order. */
  scripts: Record<string, string[]>;
}

export type ProjectSection = 'private' | 'public';

export function emptyUIOrder(): UIOrder {
  return { privateProjects: [], publicProjects: [], scripts: {} };
}

function idList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

export function parseUIOrder(text: string | null): UIOrder {
  if (text === null || text === '') return emptyUIOrder();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return emptyUIOrder();
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return emptyUIOrder();
  const object = value as Record<string, unknown>;
  const scripts: Record<string, string[]> = {};
  const stored = object.scripts;
  if (typeof stored === 'object' && stored !== null && !Array.isArray(stored)) {
    for (const [projectId, ids] of Object.entries(stored)) scripts[projectId] = idList(ids);
  }
  return { privateProjects: idList(object.privateProjects), publicProjects: idList(object.publicProjects), scripts };
}

export function serializeUIOrder(order: UIOrder): string {
  return JSON.stringify(order);
}

function sectionKey(section: ProjectSection): 'privateProjects' | 'publicProjects' {
  return section === 'private' ? 'privateProjects' : 'publicProjects';
}

export function withProjectOrder(order: UIOrder, section: ProjectSection, ids: string[]): UIOrder {
  return { ...order, [sectionKey(section)]: [...ids] };
}

export function withScriptOrder(order: UIOrder, projectId: string, ids: string[]): UIOrder {
  return { ...order, scripts: { ...order.scripts, [projectId]: [...ids] } };
}

export function withProjectAppended(order: UIOrder, section: ProjectSection, id: string): UIOrder {
  const key = sectionKey(section);
  return order[key].includes(id) ? order : { ...order, [key]: [...order[key], id] };
}

export function withScriptAppended(order: UIOrder, projectId: string, id: string): UIOrder {
  const current = order.scripts[projectId] ?? [];
  return current.includes(id) ? order : withScriptOrder(order, projectId, [...current, id]);
}

export function withoutProject(order: UIOrder, id: string): UIOrder {
  const scripts = { ...order.scripts };
  delete scripts[id];
  return {
    privateProjects: order.privateProjects.filter((other) => other !== id),
    publicProjects: order.publicProjects.filter((other) => other !== id),
    scripts,
  };
}

export function withoutScript(order: UIOrder, projectId: string, id: string): UIOrder {
  const remaining = (order.scripts[projectId] ?? []).filter((other) => other !== id);
  const scripts = { ...order.scripts };
  if (remaining.length === 0) delete scripts[projectId];
  else scripts[projectId] = remaining;
  return { ...order, scripts };
}
