// The two routes a key press takes to a shortcut action. The window route runs first, for actions that work
// wherever the focus is (except while typing in a text field); the editor route runs inside the script text ahead
// of the editor's own keys. An action that cannot run leaves the key alone, so the editor still sees it.
import { matchingAction, runShortcutAction, type ShortcutsStoreApi } from '../ShortcutsStore';
import type { ShortcutScope } from './shortcutActions';

/** Text fields type text; the script text (a content-editable block) is not one of them. */
function isTextField(target: EventTarget | null): boolean {
  if (typeof HTMLElement === 'undefined' || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(target.type);
}

const SCOPE_NAMES: Record<ShortcutScope, string> = { global: 'Global', editor: 'Editor' };

/** Runs the action the press matches when it has this scope; true when the press was consumed. */
export function dispatchShortcut(store: ShortcutsStoreApi, event: KeyboardEvent, scope: ShortcutScope): boolean {
  const state = store.getState();
  if (state.recording !== null || event.defaultPrevented) return false;
  const action = matchingAction(state.bindings, event);
  if (action === null || action.scope !== scope) return false;
  const outcome = runShortcutAction(action.id, scope);
  const name = SCOPE_NAMES[scope];
  if (!outcome.success) {
    console.info(`[Shortcuts] ${name} action ${action.id} not executed: ${outcome.error}`);
    return false;
  }
  console.info(`[Shortcuts] ${name} action triggered: ${action.id}`);
  event.preventDefault();
  event.stopPropagation();
  return true;
}

/** The window route: listens ahead of every other handler (capture phase) and skips text fields. */
export function registerGlobalShortcutDispatcher(store: ShortcutsStoreApi, target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent): void => {
    if (isTextField(event.target)) return;
    dispatchShortcut(store, event, 'global');
  };
  target.addEventListener('keydown', onKeyDown, true);
  return () => target.removeEventListener('keydown', onKeyDown, true);
}
