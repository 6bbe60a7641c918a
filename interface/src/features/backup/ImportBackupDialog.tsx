// The import dialog: the chosen file, the import mode (merge by default; replace is marked as dangerous and warns
// that it deletes the current data), Cancel, and the import button named after the mode.
import { useEffect, useId, useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import type { BackupImportMode } from '../../engine/api';
import { useT, type TextKey } from '../../i18n';

interface ModeChoice {
  mode: BackupImportMode;
  label: string;
  badge: string;
}

const MODES: ModeChoice[] = [
  { mode: 'merge', label: 'importModeMerge', badge: 'importModeSafe' },
  { mode: 'replace', label: 'importModeReplace', badge: 'importModeDanger' },
];

export function ImportBackupDialog({
  fileName,
  onCancel,
  onImport,
}: {
  /** The chosen file; the dialog is open while there is one. */
  fileName: string | null;
  onCancel: () => void;
  onImport: (mode: BackupImportMode) => void;
}): JSX.Element {
  const t = useT();
  const text = (key: string) => t(`settings.backup.${key}` as TextKey);
  const [mode, setMode] = useState<BackupImportMode>('merge');
  const groupName = useId();

  // Every new file starts in the safe mode.
  useEffect(() => {
    if (fileName !== null) setMode('merge');
  }, [fileName]);

  return (
    <Dialog
      open={fileName !== null}
      onOpenChange={(open) => {
        if (!open) onCancel();
      }}
      title={text('importDialogTitle')}
      closeLabel={text('cancel')}
      footer={
        <>
          <Button variant="ghost" onClick={onCancel}>
            {text('cancel')}
          </Button>
          <Button
            variant={mode === 'replace' ? 'danger' : 'primary'}
            onClick={() => onImport(mode)}
            data-testid="backup-import-confirm"
          >
            {mode === 'replace' ? text('replaceAndImport') : text('mergeAndImport')}
          </Button>
        </>
      }
    >
      <div className="backup-import">
        <p className="backup-import__file">
          {text('importDialogAboutToImport')} <strong>{fileName}</strong>
        </p>
        <fieldset className="backup-import__modes">
          <legend className="backup-import__legend">{text('importModeLabel')}</legend>
          {MODES.map((choice) => (
            <label
              key={choice.mode}
              className={`backup-import__mode${mode === choice.mode ? ' backup-import__mode--chosen' : ''}`}
            >
              <input
                type="radio"
                name={groupName}
                value={choice.mode}
                checked={mode === choice.mode}
                onChange={() => setMode(choice.mode)}
                data-testid={`backup-mode-${choice.mode}`}
              />
              <span className="backup-import__mode-label">{text(choice.label)}</span>
              <span className={`backup-badge backup-badge--${choice.mode}`}>{text(choice.badge)}</span>
            </label>
          ))}
        </fieldset>
        {mode === 'replace' && (
          <p className="backup-import__warning" role="alert">
            <strong>{text('importWarning')}</strong> {text('importWarningText')}
          </p>
        )}
      </div>
    </Dialog>
  );
}
