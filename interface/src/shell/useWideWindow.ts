// Whether the window is wide enough for the side-by-side layout; follows resizes.
import { useSyncExternalStore } from 'react';
import { NARROW_LAYOUT_BELOW_PX } from './layoutLimits';

const QUERY = `(min-width: ${NARROW_LAYOUT_BELOW_PX}px)`;

function subscribe(onChange: () => void): () => void {
  const list = window.matchMedia(QUERY);
  list.addEventListener('change', onChange);
  return () => list.removeEventListener('change', onChange);
}

export function useWideWindow(): boolean {
  return useSyncExternalStore(subscribe, () => window.matchMedia(QUERY).matches, () => true);
}
