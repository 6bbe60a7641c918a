// The script bar's toggles, in their fixed order: page breaks, outlines, commenting, focus. Each is drawn in the
// text colour while on and muted while off, and names its binding in the tooltip.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import type { IconProps } from '../../components/icons';
import { useT, type TextKey } from '../../i18n';
import type { ShortcutActionId } from '../../stores/ShortcutsStore';
import { useUIStore, type UIState } from '../../stores/UIStore';
import * as icons from './formattingIcons';
import { useShortcutHint } from './useShortcutHint';

interface ToggleSpec {
  actionId: ShortcutActionId;
  on: (state: UIState) => boolean;
  toggle: (state: UIState) => void;
  turnOn: TextKey;
  turnOff: TextKey;
  Icon: (props: IconProps) => JSX.Element;
}

function toggleButton(spec: ToggleSpec): () => JSX.Element {
  return function ScriptBarToggle(): JSX.Element {
    const t = useT();
    const on = useUIStore(spec.on);
    const hint = useShortcutHint(spec.actionId);
    return (
      <IconButton
        label={t(on ? spec.turnOff : spec.turnOn)}
        hint={hint}
        icon={<spec.Icon />}
        pressed={on}
        className={on ? 'script-bar-toggle script-bar-toggle--on' : 'script-bar-toggle'}
        onClick={() => spec.toggle(useUIStore.getState())}
        data-testid={`toggle-${spec.actionId}`}
      />
    );
  };
}

export const SCRIPT_BAR_TOGGLES = [
  toggleButton({
    actionId: 'togglePagination',
    on: (state) => state.paginationEnabled,
    toggle: (state) => state.togglePagination(),
    turnOn: 'scriptToolbar.pagination.show',
    turnOff: 'scriptToolbar.pagination.hide',
    Icon: icons.PageBreakIcon,
  }),
  toggleButton({
    actionId: 'toggleOutlineVisible',
    on: (state) => state.outlineVisible,
    toggle: (state) => state.toggleOutlineVisible(),
    turnOn: 'scriptToolbar.outline.show',
    turnOff: 'scriptToolbar.outline.hide',
    Icon: icons.OutlineIcon,
  }),
  toggleButton({
    actionId: 'toggleCommentingMode',
    on: (state) => state.commentingModeEnabled,
    toggle: (state) => state.toggleCommentingMode(),
    turnOn: 'scriptToolbar.commenting.enable',
    turnOff: 'scriptToolbar.commenting.disable',
    Icon: icons.CommentIcon,
  }),
  toggleButton({
    actionId: 'toggleFocusMode',
    on: (state) => state.focusModeEnabled,
    toggle: (state) => state.toggleFocusMode(),
    turnOn: 'scriptToolbar.focusMode.enable',
    turnOff: 'scriptToolbar.focusMode.disable',
    Icon: icons.FocusIcon,
  }),
];
