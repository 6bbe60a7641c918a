// "Rename Version": the title prefilled; "Save" waits for a name that is not blank; Enter submits.
import { useEffect, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import type { VersionSummary } from '../../engine/api';
import { useT } from '../../i18n';

export interface RenameVersionDialogProps {
  /** The version to rename; the dialog is open while there is one. */
  version: VersionSummary | null;
  onCancel(): void;
  onSave(title: string): Promise<void> | false;
}

export function RenameVersionDialog({ version, onCancel, onSave }: RenameVersionDialogProps): JSX.Element {
  const t = useT();
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (version !== null) setName(version.title);
  }, [version]);
  const trimmed = name.trim();

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (trimmed === '' || saving) return;
    setSaving(true);
    try {
      await onSave(trimmed);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open={version !== null}
      onOpenChange={(open) => !open && onCancel()}
      title={t('historyPanel.dialogs.renameVersion.title')}
      description={t('historyPanel.dialogs.renameVersion.description')}
      closeLabel={t('common.close')}
    >
      <form className="form" onSubmit={(event) => void submit(event)}>
        <label className="form__label" htmlFor="version-name">
          {t('historyPanel.dialogs.renameVersion.label')}
        </label>
        <input
          id="version-name"
          className="form__input"
          value={name}
          placeholder={t('historyPanel.dialogs.renameVersion.placeholder')}
          onChange={(event) => setName(event.target.value)}
          autoFocus
        />
        <footer className="dialog__footer">
          <Button onClick={onCancel}>{t('historyPanel.actions.cancel')}</Button>
          <Button type="submit" variant="primary" disabled={trimmed === '' || saving}>
            {t('historyPanel.dialogs.renameVersion.saveButton')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}
