// A confirmation before something that cannot be undone: a title, what will happen, Cancel and the confirming button
// (drawn as a danger when it destroys). The confirming button is busy while the action runs; Enter does not confirm
// twice.
import { useState, type JSX } from 'react';
import { Button } from './Button';
import { Dialog } from './Dialog';

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description: string;
  confirmLabel: string;
  cancelLabel: string;
  closeLabel: string;
  /** Runs when confirmed; the dialog closes once it has finished. */
  onConfirm(): Promise<unknown> | void;
  destructive?: boolean;
}

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  confirmLabel,
  cancelLabel,
  closeLabel,
  onConfirm,
  destructive = true,
}: ConfirmDialogProps): JSX.Element {
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await onConfirm();
    } finally {
      setBusy(false);
      onOpenChange(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !busy && onOpenChange(next)}
      title={title}
      description={description}
      closeLabel={closeLabel}
      footer={
        <>
          <Button onClick={() => onOpenChange(false)} disabled={busy}>
            {cancelLabel}
          </Button>
          <Button variant={destructive ? 'danger' : 'primary'} onClick={() => void confirm()} disabled={busy} autoFocus>
            {confirmLabel}
          </Button>
        </>
      }
    />
  );
}
