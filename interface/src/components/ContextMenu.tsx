// Context menus on Radix ContextMenu: opened by a right click, a long press or the keyboard's context-menu key (or
// Shift+F10) on the focused target; arrows, type-ahead and Escape inside. Items share the look of the dropdown menus.
import * as RadixContextMenu from '@radix-ui/react-context-menu';
import type { ComponentProps, JSX, ReactNode } from 'react';

export const ContextMenu = RadixContextMenu.Root;

/** Wraps the element the menu belongs to (asChild: the element itself receives the handlers). */
export function ContextMenuTrigger({ children }: { children: ReactNode }): JSX.Element {
  return <RadixContextMenu.Trigger asChild>{children}</RadixContextMenu.Trigger>;
}

export function ContextMenuContent({ children, ...rest }: ComponentProps<typeof RadixContextMenu.Content>): JSX.Element {
  return (
    <RadixContextMenu.Portal>
      <RadixContextMenu.Content className="menu" collisionPadding={8} {...rest}>
        {children}
      </RadixContextMenu.Content>
    </RadixContextMenu.Portal>
  );
}

export function ContextMenuItem({ children, ...rest }: ComponentProps<typeof RadixContextMenu.Item>): JSX.Element {
  return (
    <RadixContextMenu.Item className="menu__item" {...rest}>
      <span className="menu__mark" />
      {children}
    </RadixContextMenu.Item>
  );
}

export function ContextMenuSeparator(): JSX.Element {
  return <RadixContextMenu.Separator className="menu__separator" />;
}
