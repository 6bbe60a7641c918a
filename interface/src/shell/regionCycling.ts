// F6 and Shift+F6 move the keyboard focus between the regions of the window (main sidebar, secondary sidebar,
// toolbar, content, ...), as in other desktop programs. Inside the script Tab belongs to the element flow, so this
// is how a keyboard reaches the sidebars and the toolbar from the text and back.
const REGION = '[data-shell-region]';
const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

function regions(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(REGION)].filter((region) => region.getClientRects().length > 0);
}

function focusInto(region: HTMLElement): void {
  const target = region.querySelector<HTMLElement>(FOCUSABLE);
  if (target !== null) {
    target.focus();
    return;
  }
  if (!region.hasAttribute('tabindex')) region.tabIndex = -1;
  region.focus();
}

/** Moves the focus to the next (or previous) region; returns false when there is none to move to. */
export function cycleRegion(root: ParentNode, backwards: boolean): boolean {
  const all = regions(root);
  if (all.length === 0) return false;
  const active = document.activeElement;
  const current = all.findIndex((region) => active !== null && region.contains(active));
  const step = backwards ? -1 : 1;
  const next = current === -1 ? (backwards ? all.length - 1 : 0) : (current + step + all.length) % all.length;
  focusInto(all[next]!);
  return true;
}

export function installRegionCycling(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'F6' || event.altKey || event.ctrlKey || event.metaKey) return;
    if (cycleRegion(target.document, event.shiftKey)) event.preventDefault();
  };
  target.addEventListener('keydown', onKeyDown, true);
  return () => target.removeEventListener('keydown', onKeyDown, true);
}
