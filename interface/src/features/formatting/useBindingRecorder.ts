// Recording a new binding on the Shortcuts tab. While an action records, every key press in the window is taken
// (default suppressed, travelling no further): Escape stops, Backspace or Delete clears the binding, a modifier
// alone is ignored, any other key forms a candidate that is set when it is available and otherwise kept with its
// warning while recording goes on. A click outside a text field, from a short moment after the start, stops.
import { useEffect, useState } from 'react';
import { checkAvailability, useShortcutsStore, type Availability, type ShortcutActionId, type ShortcutBinding } from '../../stores/ShortcutsStore';
import { bindingOfPress } from '../../stores/shortcuts/keyBindings';

/** Clicks right after the one that started recording do not stop it. */
const CLICK_GRACE_MS = 100;

export interface Recording {
  candidate: ShortcutBinding | null;
  warning: Availability | null;
}

const IDLE: Recording = { candidate: null, warning: null };

export function useBindingRecorder(): Recording {
  const recording = useShortcutsStore((state) => state.recording);
  const [shown, setShown] = useState<Recording>(IDLE);

  useEffect(() => {
    setShown(IDLE);
    if (recording === null) return undefined;
    const actionId: ShortcutActionId = recording;
    const store = useShortcutsStore.getState();
    const startedAt = performance.now();
    const stop = () => useShortcutsStore.getState().setRecording(null);

    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.key === 'Escape') return stop();
      if (event.key === 'Backspace' || event.key === 'Delete') {
        store.clearBinding(actionId);
        return stop();
      }
      const candidate = bindingOfPress(event);
      if (candidate === null) return;
      const availability = checkAvailability(useShortcutsStore.getState().bindings, actionId, candidate);
      if (!availability.available) {
        setShown({ candidate, warning: availability });
        return;
      }
      useShortcutsStore.getState().setBinding(actionId, candidate);
      stop();
    };
    const onPointerDown = (event: PointerEvent) => {
      if (performance.now() - startedAt < CLICK_GRACE_MS) return;
      const target = event.target;
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
      if (target instanceof Element && target.closest('[data-recording-field]') !== null) return;
      stop();
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('pointerdown', onPointerDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('pointerdown', onPointerDown, true);
    };
  }, [recording]);

  return shown;
}
