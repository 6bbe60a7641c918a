// A panel sliding in from a side of a narrow window, on Radix Dialog (focus trapped, Escape and the overlay close
// it). 85 percent of the window wide, at most 320 px.
import * as RadixDialog from '@radix-ui/react-dialog';
import type { JSX, ReactNode } from 'react';

export interface DrawerProps {
  side: 'left' | 'right';
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The accessible name of the drawer (read by screen readers, not drawn). */
  title: string;
  testId?: string;
  children: ReactNode;
}

export function Drawer({ side, open, onOpenChange, title, testId, children }: DrawerProps): JSX.Element {
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="overlay" />
        <RadixDialog.Content className={`drawer drawer--${side}`} data-testid={testId} aria-describedby={undefined}>
          <RadixDialog.Title className="visually-hidden">{title}</RadixDialog.Title>
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
