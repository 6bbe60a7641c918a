// The version history panel of the open script: its versions newest first on a timeline, a snapshot button, and the
// dialogs of snapshot, restore, rename and delete with their toasts. Without an open script it says so.
import { useState, type JSX } from 'react';
import { PlusIcon } from '../../components/icons';
import { Button } from '../../components/Button';
import { IconButton } from '../../components/IconButton';
import { Spinner } from '../../components/Spinner';
import { toast } from '../../components/toast';
import type { VersionSummary } from '../../engine/api';
import { useT } from '../../i18n';
import { useScriptStore } from '../../stores/ScriptStore';
import { deleteScriptVersion, renameScriptVersion, restoreVersion } from '../../stores/versionService';
import { ConfirmVersionDialog } from './ConfirmVersionDialog';
import { RenameVersionDialog } from './RenameVersionDialog';
import { SnapshotDialog } from './SnapshotDialog';
import { VersionRow } from './VersionRow';

type Pending = { kind: 'restore' | 'delete' | 'rename'; version: VersionSummary } | null;

const PLACEHOLDER_ROWS = 3;

export function HistoryPanel(): JSX.Element {
  const t = useT();
  const activeScriptId = useScriptStore((state) => state.activeScriptId);
  const versions = useScriptStore((state) => state.scriptVersions);
  const loading = useScriptStore((state) => state.isLoadingVersions);
  const creating = useScriptStore((state) => state.isCreatingVersion);
  const restoring = useScriptStore((state) => state.isRestoringVersion);
  const [snapshotOpen, setSnapshotOpen] = useState(false);
  const [pending, setPending] = useState<Pending>(null);

  if (activeScriptId === null) {
    return (
      <section className="history" aria-label={t('historyPanel.title')}>
        <header className="history__header">
          <h2 className="history__title">{t('historyPanel.title')}</h2>
        </header>
        <p className="history__empty">{t('historyPanel.noScript')}</p>
      </section>
    );
  }

  const restore = async (version: VersionSummary) => {
    setPending(null);
    const restored = await restoreVersion(version.id);
    if (restored === null) toast.error('history.failedRestoreVersion');
    else toast.success(['history.restoredTo', { value: restored.version.title }, 'history.restoredToEnd']);
  };
  const remove = async (version: VersionSummary) => {
    setPending(null);
    if (await deleteScriptVersion(version.id)) toast.success('history.versionDeleted');
    else toast.error('history.failedDeleteVersion');
  };
  const rename = async (version: VersionSummary, title: string) => {
    if (await renameScriptVersion(version.id, title)) {
      setPending(null);
      toast.success('history.versionRenamed');
    } else {
      toast.error('history.failedRenameVersion');
    }
  };

  return (
    <section className="history" aria-label={t('historyPanel.title')} aria-busy={restoring} data-testid="history-panel">
      <header className="history__header">
        <h2 className="history__title">{t('historyPanel.title')}</h2>
        {versions.length > 0 && (
          <span className="history__count" data-testid="history-count">
            {versions.length}
          </span>
        )}
        <IconButton
          className="history__snapshot"
          label={t('historyPanel.tooltip.createSnapshot')}
          icon={<PlusIcon />}
          disabled={creating}
          onClick={() => setSnapshotOpen(true)}
          data-testid="create-snapshot"
        />
      </header>
      {loading ? (
        <ul className="history__list" aria-label={t('historyPanel.loading.versions')}>
          {Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
            <li key={index} className="history__placeholder" />
          ))}
        </ul>
      ) : versions.length === 0 ? (
        <div className="history__empty">
          <p>{t('historyPanel.noVersions')}</p>
          <Button variant="primary" size="sm" onClick={() => setSnapshotOpen(true)} disabled={creating}>
            {t('historyPanel.dialogs.createSnapshot.createButton')}
          </Button>
        </div>
      ) : (
        <ol className="history__list" data-testid="version-list">
          {versions.map((version, index) => (
            <VersionRow
              key={version.id}
              version={version}
              newest={index === 0}
              onRestore={() => setPending({ kind: 'restore', version })}
              onRename={() => setPending({ kind: 'rename', version })}
              onDelete={() => setPending({ kind: 'delete', version })}
            />
          ))}
        </ol>
      )}
      {restoring && (
        <div className="history__overlay" data-testid="restoring-overlay">
          <Spinner label={t('historyPanel.loading.restoring')} size={18} />
          <span aria-hidden="true">{t('historyPanel.loading.restoring')}</span>
        </div>
      )}
      <SnapshotDialog open={snapshotOpen} onOpenChange={setSnapshotOpen} />
      <ConfirmVersionDialog
        kind="restore"
        open={pending?.kind === 'restore'}
        onCancel={() => setPending(null)}
        onConfirm={() => pending !== null && void restore(pending.version)}
      />
      <ConfirmVersionDialog
        kind="delete"
        open={pending?.kind === 'delete'}
        onCancel={() => setPending(null)}
        onConfirm={() => pending !== null && void remove(pending.version)}
      />
      <RenameVersionDialog
        version={pending?.kind === 'rename' ? pending.version : null}
        onCancel={() => setPending(null)}
        onSave={(title) => pending !== null && rename(pending.version, title)}
      />
    </section>
  );
}
