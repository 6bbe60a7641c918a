// Menus on Radix DropdownMenu: full keyboard use (arrows, type-ahead, Escape), check items with a visible mark.
import * as RadixMenu from '@radix-ui/react-dropdown-menu';
import type { ComponentProps, JSX, ReactNode } from 'react';
import { CheckIcon, ChevronRightIcon } from './icons';

export const Menu = RadixMenu.Root;
export const MenuTrigger = RadixMenu.Trigger;
export const MenuGroup = RadixMenu.Group;
export const MenuRadioGroup = RadixMenu.RadioGroup;
export const MenuSub = RadixMenu.Sub;

export function MenuContent({
  children,
  align = 'end',
  ...rest
}: ComponentProps<typeof RadixMenu.Content>): JSX.Element {
  return (
    <RadixMenu.Portal>
      <RadixMenu.Content className="menu" align={align} sideOffset={6} collisionPadding={8} {...rest}>
        {children}
      </RadixMenu.Content>
    </RadixMenu.Portal>
  );
}

export function MenuLabel({ children }: { children: ReactNode }): JSX.Element {
  return <RadixMenu.Label className="menu__label">{children}</RadixMenu.Label>;
}

export function MenuSeparator(): JSX.Element {
  return <RadixMenu.Separator className="menu__separator" />;
}

export function MenuItem({ children, ...rest }: ComponentProps<typeof RadixMenu.Item>): JSX.Element {
  return (
    <RadixMenu.Item className="menu__item" {...rest}>
      <span className="menu__mark" />
      {children}
    </RadixMenu.Item>
  );
}

// The tick a checkbox or radio item shows while chosen; the mark's column is kept either way so labels line up.
function ChosenMark(): JSX.Element {
  return (
    <span className="menu__mark">
      <RadixMenu.ItemIndicator>
        <CheckIcon size={14} />
      </RadixMenu.ItemIndicator>
    </span>
  );
}

export function MenuCheckboxItem({ children, ...rest }: ComponentProps<typeof RadixMenu.CheckboxItem>): JSX.Element {
  return (
    <RadixMenu.CheckboxItem className="menu__item" {...rest}>
      <ChosenMark />
      {children}
    </RadixMenu.CheckboxItem>
  );
}

export function MenuRadioItem({ children, ...rest }: ComponentProps<typeof RadixMenu.RadioItem>): JSX.Element {
  return (
    <RadixMenu.RadioItem className="menu__item" {...rest}>
      <ChosenMark />
      {children}
    </RadixMenu.RadioItem>
  );
}

export function MenuSubTrigger({ children }: { children: ReactNode }): JSX.Element {
  return (
    <RadixMenu.SubTrigger className="menu__item">
      <span className="menu__mark" />
      {children}
      <ChevronRightIcon size={14} className="menu__sub-arrow" />
    </RadixMenu.SubTrigger>
  );
}

export function MenuSubContent({ children }: { children: ReactNode }): JSX.Element {
  return (
    <RadixMenu.Portal>
      <RadixMenu.SubContent className="menu" sideOffset={4} collisionPadding={8}>
        {children}
      </RadixMenu.SubContent>
    </RadixMenu.Portal>
  );
}
