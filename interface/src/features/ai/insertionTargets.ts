// Which scripts have an editor that can take an AI answer right now: the insertion listener of an open script's
// editor registers here. An answer for a script without one goes to the engine instead (the writer left it).
const targets = new Map<string, number>();

export function registerInsertionTarget(scriptId: string): () => void {
  targets.set(scriptId, (targets.get(scriptId) ?? 0) + 1);
  return () => {
    const count = (targets.get(scriptId) ?? 1) - 1;
    if (count <= 0) targets.delete(scriptId);
    else targets.set(scriptId, count);
  };
}

export function hasInsertionTarget(scriptId: string): boolean {
  return targets.has(scriptId);
}
