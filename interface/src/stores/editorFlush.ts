// The open editor registers how to hand over its waiting edits at once; switching scripts and shutting down call it
// first, so an edit made a moment before stays with the script it was made in.
type Flusher = () => void;

const flushers = new Set<Flusher>();

export function registerEditorFlush(flusher: Flusher): () => void {
  flushers.add(flusher);
  return () => {
    flushers.delete(flusher);
  };
}

export function flushOpenEditors(): void {
  for (const flusher of [...flushers]) flusher();
}
