// The statistics of the open script: the overview, the characters' dialogue and the locations' use, in three tabs.
import { useState, type JSX } from 'react';
import { Dialog } from '../../components/Dialog';
import { Spinner } from '../../components/Spinner';
import { useClientLocale, useT } from '../../i18n';
import { OverviewTab } from './OverviewTab';
import { RankedBars } from './RankedBars';
import { formatCount } from './statisticsFormat';
import { StatisticsTabs } from './StatisticsTabs';
import { useScriptStatistics } from './useScriptStatistics';

type TabId = 'overview' | 'characters' | 'locations';
const CHARTED_CHARACTERS = 8;
const CHARTED_LOCATIONS = 6;
const CHARACTER_NAME_LENGTH = 12;
const LOCATION_NAME_LENGTH = 15;

export function StatisticsDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const [tab, setTab] = useState<TabId>('overview');
  const figures = useScriptStatistics(open);
  const count = (value: number) => formatCount(value, locale);
  const words = t('modals.statistics.words');
  const scenes = t('modals.statistics.sceneCount');

  const body = () => {
    if (figures === null) return <Spinner label={t('common.loading')} />;
    if (tab === 'overview') return <OverviewTab figures={figures} locale={locale} />;
    if (tab === 'characters') {
      return (
        <RankedBars
          title={t('modals.statistics.dialogueDistribution')}
          listTitle={t('modals.statistics.allCharacters')}
          chartCount={CHARTED_CHARACTERS}
          nameLength={CHARACTER_NAME_LENGTH}
          emptyText={t('modals.statistics.noCharacterDialogueData')}
          testId="statistics-characters-tab"
          entries={figures.characterDialogueStats.map((character) => ({
            id: character.id,
            name: character.name,
            value: character.wordCount,
            color: character.color,
            details: [`${count(character.wordCount)} ${words}`, `${count(character.dialogueCount)} ${t('modals.statistics.dialogueBlocks')}`],
            figure: `${count(character.wordCount)} ${words} (${character.percentage}%)`,
          }))}
        />
      );
    }
    return (
      <RankedBars
        title={t('modals.statistics.locationUsage')}
        listTitle={t('modals.statistics.allLocations')}
        chartCount={CHARTED_LOCATIONS}
        nameLength={LOCATION_NAME_LENGTH}
        emptyText={t('modals.statistics.noLocationData')}
        testId="statistics-locations-tab"
        entries={figures.locationStats.map((location) => ({
          id: location.id,
          name: location.name,
          value: location.sceneCount,
          color: location.color,
          details: [`${count(location.sceneCount)}${scenes}`],
          figure: `${count(location.sceneCount)}${scenes} (${location.percentage}%)`,
        }))}
      />
    );
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={t('modals.statistics.dialogTitle')} closeLabel={t('common.close')} className="statistics-dialog">
      <StatisticsTabs
        tabs={[
          { id: 'overview', label: t('modals.statistics.tabs.overview') },
          { id: 'characters', label: t('modals.statistics.tabs.characters') },
          { id: 'locations', label: t('modals.statistics.tabs.locations') },
        ]}
        selected={tab}
        onSelect={setTab}
      >
        {body()}
      </StatisticsTabs>
    </Dialog>
  );
}
