// "Create Snapshot": an optional name for a version of the open script as it stands. Enter submits; the dialog closes
// and empties on success, and stays open with the name on failure.
import { useEffect, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { toast } from '../../components/toast';
import { useT } from '../../i18n';
import { useScriptStore } from '../../stores/ScriptStore';
import { createSnapshot } from '../../stores/versionService';

export function SnapshotDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }): JSX.Element {
  const t = useT();
  const creating = useScriptStore((state) => state.isCreatingVersion);
  const [name, setName] = useState('');
  useEffect(() => {
    if (open) setName('');
  }, [open]);

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (creating) return;
    const outcome = await createSnapshot({ title: name });
    if (outcome === 'created') {
      toast.success('history.snapshotCreated');
      setName('');
      onOpenChange(false);
    } else if (outcome === 'noScript') {
      toast.error('history.noScriptSelected');
    } else if (outcome === 'empty') {
      toast.error('history.cannotCreateSnapshotEmpty');
    } else {
      toast.error('history.failedCreateSnapshot');
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t('historyPanel.dialogs.createSnapshot.title')}
      description={t('historyPanel.dialogs.createSnapshot.description')}
      closeLabel={t('common.close')}
    >
      <form className="form" onSubmit={(event) => void submit(event)}>
        <label className="form__label" htmlFor="snapshot-name">
          {t('historyPanel.dialogs.createSnapshot.label')}
        </label>
        <input
          id="snapshot-name"
          className="form__input"
          value={name}
          placeholder={t('historyPanel.dialogs.createSnapshot.placeholder')}
          onChange={(event) => setName(event.target.value)}
          autoFocus
        />
        <footer className="dialog__footer">
          <Button onClick={() => onOpenChange(false)}>{t('historyPanel.actions.cancel')}</Button>
          <Button type="submit" variant="primary" disabled={creating}>
            {creating ? t('historyPanel.dialogs.createSnapshot.creating') : t('historyPanel.dialogs.createSnapshot.createButton')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}
