// The script toolbar's history button: shows or hides the history panel (on a narrow window it opens the panel's
// drawer), with the number of the open script's versions as a badge.
import type { JSX } from 'react';
import { HistoryIcon } from '../../components/icons';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import { useWideWindow } from '../../shell/useWideWindow';
import { useShortcutHint } from '../formatting/useShortcutHint';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUIStore } from '../../stores/UIStore';
import { versionBadgeText } from './versionBadge';

export function HistoryButton(): JSX.Element {
  const t = useT();
  const wide = useWideWindow();
  const shown = useUIStore((state) => state.showHistoryPanel);
  const hint = useShortcutHint('toggleHistoryPanel');
  const badge = useScriptStore((state) => versionBadgeText(state.scriptVersions.length));
  const onClick = () => {
    const ui = useUIStore.getState();
    if (wide) ui.toggleHistoryPanel();
    else ui.setMobileHistoryPanelOpen(true);
  };
  return (
    <span className="history-button">
      <IconButton
        label={t('scriptToolbar.history.tooltip')}
        hint={hint}
        icon={<HistoryIcon />}
        pressed={wide ? shown : undefined}
        className={shown || !wide ? 'history-button__toggle--on' : 'history-button__toggle--off'}
        onClick={onClick}
        data-testid="history-button"
      />
      {badge !== null && (
        <span className="history-button__badge" data-testid="history-badge" aria-hidden="true">
          {badge}
        </span>
      )}
    </span>
  );
}
