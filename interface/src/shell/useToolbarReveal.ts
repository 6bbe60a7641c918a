// Hidden script toolbars (toolbar lock off, wide window): a toolbar appears at once while the pointer is within the
// band at its edge of the editor, and hides a moment after the pointer leaves it. The top toolbar also stays while
// one of its menus is open (isToolbarLocked).
import { useCallback, useEffect, useRef, useState, type PointerEvent } from 'react';
import { TOOLBAR_HIDE_DELAY_MS, TOOLBAR_REVEAL_BAND_PX } from './layoutLimits';

export interface ToolbarReveal {
  top: boolean;
  bottom: boolean;
  onPointerMove(event: PointerEvent<HTMLElement>): void;
  onPointerLeave(): void;
}

export function useToolbarReveal(enabled: boolean): ToolbarReveal {
  const [shown, setShown] = useState({ top: false, bottom: false });
  const timers = useRef<{ top: number | null; bottom: number | null }>({ top: null, bottom: null });

  const cancel = (edge: 'top' | 'bottom') => {
    const timer = timers.current[edge];
    if (timer !== null) window.clearTimeout(timer);
    timers.current[edge] = null;
  };
  const reveal = useCallback((edge: 'top' | 'bottom') => {
    cancel(edge);
    setShown((current) => (current[edge] ? current : { ...current, [edge]: true }));
  }, []);
  const hideLater = useCallback((edge: 'top' | 'bottom') => {
    if (timers.current[edge] !== null) return;
    timers.current[edge] = window.setTimeout(() => {
      timers.current[edge] = null;
      setShown((current) => (current[edge] ? { ...current, [edge]: false } : current));
    }, TOOLBAR_HIDE_DELAY_MS);
  }, []);

  useEffect(
    () => () => {
      cancel('top');
      cancel('bottom');
    },
    [],
  );

  const onPointerMove = useCallback(
    (event: PointerEvent<HTMLElement>) => {
      if (!enabled) return;
      const box = event.currentTarget.getBoundingClientRect();
      const y = event.clientY - box.top;
      if (y <= TOOLBAR_REVEAL_BAND_PX) reveal('top');
      else hideLater('top');
      if (box.height - y <= TOOLBAR_REVEAL_BAND_PX) reveal('bottom');
      else hideLater('bottom');
    },
    [enabled, reveal, hideLater],
  );
  const onPointerLeave = useCallback(() => {
    hideLater('top');
    hideLater('bottom');
  }, [hideLater]);

  return { top: enabled ? shown.top : true, bottom: enabled ? shown.bottom : true, onPointerMove, onPointerLeave };
}
