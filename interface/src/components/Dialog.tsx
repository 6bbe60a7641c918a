// Modal dialogs on Radix Dialog: focus is trapped inside, Escape closes, focus returns to what opened it.
import * as RadixDialog from '@radix-ui/react-dialog';
import type { JSX, ReactNode } from 'react';
import { CloseIcon } from './icons';

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: string;
  closeLabel: string;
  children?: ReactNode;
  footer?: ReactNode;
  /** Added to the dialog's own class (a wider dialog, ...). */
  className?: string;
}

export function Dialog({
  open,
  onOpenChange,
  title,
  description,
  closeLabel,
  children,
  footer,
  className,
}: DialogProps): JSX.Element {
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="overlay" />
        <RadixDialog.Content
          className={className === undefined ? 'dialog' : `dialog ${className}`}
          aria-describedby={description === undefined ? undefined : 'dialog-description'}
        >
          <header className="dialog__header">
            <RadixDialog.Title className="dialog__title">{title}</RadixDialog.Title>
            <RadixDialog.Close className="icon-button" aria-label={closeLabel}>
              <CloseIcon />
            </RadixDialog.Close>
          </header>
          {description !== undefined && (
            <RadixDialog.Description id="dialog-description" className="dialog__description">
              {description}
            </RadixDialog.Description>
          )}
          {children}
          {footer !== undefined && <footer className="dialog__footer">{footer}</footer>}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
