// The Backup tab of Settings: the reminder when no backup is recent, the statistics of the store, the export and
// the import with its dialog. The engine keeps the last backup time and decides whether the reminder is due.
import { useCallback, useEffect, useRef, useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { CONFIG } from '../../config/configuration';
import { createEngineApi, type BackupStatistics, type BackupStatus, type BackupImportMode } from '../../engine/api';
import { engine, isDesktopShell } from '../../engine/engineBridge';
import { formatRelativeTime, useClientLocale, useT, type TextKey } from '../../i18n';
import { useUserStore } from '../../stores/UserStore';
import { SettingsCard, SettingsHeading } from '../settings/settingsParts';
import { acceptBackupFile, exportBackup, importBackup, type BackupApi } from './backupActions';
import { ImportBackupDialog } from './ImportBackupDialog';
import './backup.css';

const STATISTICS: { key: keyof BackupStatistics; text: string }[] = [
  { key: 'totalProjects', text: 'projects' },
  { key: 'totalScripts', text: 'scripts' },
  { key: 'totalScenes', text: 'scenes' },
  { key: 'totalCharacters', text: 'characters' },
  { key: 'totalLocations', text: 'locations' },
  { key: 'totalNotes', text: 'notes' },
  { key: 'totalVersions', text: 'versions' },
];

function backupApi(): BackupApi {
  return createEngineApi(engine()).backup;
}

export function BackupTab(): JSX.Element {
  const t = useT();
  const text = (key: string) => t(`settings.backup.${key}` as TextKey);
  const { locale } = useClientLocale();
  const userId = useUserStore((state) => state.currentUser?.id ?? null);
  const [statistics, setStatistics] = useState<BackupStatistics | null>(null);
  const [status, setStatus] = useState<BackupStatus | null>(null);
  const [exporting, setExporting] = useState(false);
  const [importing, setImporting] = useState(false);
  const [chosenFile, setChosenFile] = useState<File | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const load = useCallback(async () => {
    try {
      const api = backupApi();
      const [counts, backupStatus] = await Promise.all([api.statistics({}), api.status({})]);
      setStatistics(counts);
      setStatus(backupStatus);
    } catch (error) {
      console.error('Failed to load backup statistics:', error);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const onExport = async () => {
    setExporting(true);
    if (await exportBackup(backupApi(), isDesktopShell())) await load();
    setExporting(false);
  };

  const onFileChosen = (file: File | undefined) => {
    if (fileInput.current !== null) fileInput.current.value = '';
    if (file !== undefined && acceptBackupFile(file)) setChosenFile(file);
  };

  const onImport = async (mode: BackupImportMode) => {
    const file = chosenFile;
    setChosenFile(null);
    if (file === null || userId === null) return;
    setImporting(true);
    if (await importBackup(backupApi(), file, mode, userId)) await load();
    setImporting(false);
  };

  const lastBackup = status?.lastBackupAt ?? null;
  const lastBackupText = lastBackup === null ? text('never') : formatRelativeTime(lastBackup, locale);

  return (
    <div className="backup-tab" data-testid="backup-tab">
      <SettingsHeading title={text('title')} description={text('description')} />

      {status?.reminderDue === true && (
        <section className="backup-reminder" role="status" data-testid="backup-reminder">
          <div className="backup-reminder__text">
            <h3 className="backup-reminder__title">{text('reminderTitle')}</h3>
            <p className="backup-reminder__message">
              {lastBackup === null
                ? text('reminderNoBackup')
                : `${text('reminderLastBackup')}${lastBackupText}${text('reminderRecommendation')}`}
            </p>
          </div>
          <Button variant="primary" onClick={() => void onExport()} disabled={exporting}>
            {exporting ? text('exporting') : text('backupNow')}
          </Button>
        </section>
      )}

      <section className="settings-card">
        <dl className="backup-statistics" data-testid="backup-statistics">
          {STATISTICS.map(({ key, text: label }) => (
            <div key={key} className="backup-statistics__item">
              <dt className="backup-statistics__label">{text(label)}</dt>
              <dd className="backup-statistics__value" data-testid={`backup-${key}`}>
                {statistics === null ? '–' : statistics[key]}
              </dd>
            </div>
          ))}
          <div className="backup-statistics__item backup-statistics__item--wide">
            <dt className="backup-statistics__label">{text('lastBackup')}</dt>
            <dd className="backup-statistics__value" data-testid="backup-last">
              {status === null ? '–' : lastBackupText}
            </dd>
          </div>
        </dl>
      </section>

      <SettingsCard title={text('exportBackupTitle')} description={text('exportBackupDescription')}>
        <Button variant="primary" onClick={() => void onExport()} disabled={exporting} data-testid="backup-export">
          {exporting ? text('exporting') : text('exportBackupButton')}
        </Button>
      </SettingsCard>

      <SettingsCard title={text('importBackupTitle')} description={text('importBackupDescription')}>
        <input
          ref={fileInput}
          type="file"
          accept={CONFIG.FILE_EXTENSION}
          className="backup-file-input"
          tabIndex={-1}
          aria-hidden="true"
          data-testid="backup-file-input"
          onChange={(event) => onFileChosen(event.target.files?.[0])}
        />
        <Button
          onClick={() => fileInput.current?.click()}
          disabled={importing || userId === null}
          data-testid="backup-select-file"
        >
          {importing ? text('importing') : text('selectBackupFile')}
        </Button>
      </SettingsCard>

      <ImportBackupDialog
        fileName={chosenFile?.name ?? null}
        onCancel={() => setChosenFile(null)}
        onImport={(mode) => void onImport(mode)}
      />
    </div>
  );
}
