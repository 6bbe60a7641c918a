// The confirmations before a restore ("A backup of your current work will be created...") and a delete.
import type { JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { useT } from '../../i18n';

const TEXTS = {
  restore: {
    title: 'historyPanel.dialogs.restoreVersion.title',
    description: 'historyPanel.dialogs.restoreVersion.description',
    confirm: 'historyPanel.dialogs.restoreVersion.restoreButton',
  },
  delete: {
    title: 'historyPanel.dialogs.deleteVersion.title',
    description: 'historyPanel.dialogs.deleteVersion.description',
    confirm: 'historyPanel.dialogs.deleteVersion.deleteButton',
  },
} as const;

export interface ConfirmVersionDialogProps {
  kind: keyof typeof TEXTS;
  open: boolean;
  onCancel(): void;
  onConfirm(): void;
}

export function ConfirmVersionDialog({ kind, open, onCancel, onConfirm }: ConfirmVersionDialogProps): JSX.Element {
  const t = useT();
  const texts = TEXTS[kind];
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && onCancel()}
      title={t(texts.title)}
      description={t(texts.description)}
      closeLabel={t('common.close')}
      footer={
        <>
          <Button onClick={onCancel}>{t('historyPanel.actions.cancel')}</Button>
          <Button variant={kind === 'delete' ? 'danger' : 'primary'} onClick={onConfirm} autoFocus>
            {t(texts.confirm)}
          </Button>
        </>
      }
    />
  );
}
