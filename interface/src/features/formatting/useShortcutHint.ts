// The current binding of a shortcut action in display form, for tooltips; undefined when the action is not bound.
import { useShortcutsStore, type ShortcutActionId } from '../../stores/ShortcutsStore';
import { displayForm } from '../../stores/shortcuts/keyBindings';

export function useShortcutHint(actionId: ShortcutActionId): string | undefined {
  return useShortcutsStore((state) => displayForm(state.bindings[actionId], state.platform) ?? undefined);
}
