// The script bar's statistics button and the dialog it opens.
import { useState, type JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { useT } from '../../i18n';
import { useScriptStore } from '../../stores/ScriptStore';
import { StatisticsDialog } from './StatisticsDialog';
import { StatisticsIcon } from './statisticsIcons';

export function StatisticsButton(): JSX.Element | null {
  const t = useT();
  const [open, setOpen] = useState(false);
  const scriptOpen = useScriptStore((state) => state.activeScriptId !== null);
  if (!scriptOpen) return null;
  return (
    <>
      <IconButton label={t('scriptToolbar.statistics.tooltip')} icon={<StatisticsIcon />} onClick={() => setOpen(true)} data-testid="statistics-button" />
      <StatisticsDialog open={open} onOpenChange={setOpen} />
    </>
  );
}
