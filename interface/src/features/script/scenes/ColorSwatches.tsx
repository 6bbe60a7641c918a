// The colour choice of scenes and outlines: "no colour" (a dashed square with a cross) and the seventeen palette
// colours in palette order, the current one ringed. The same swatches serve the strip's drop-down picker and the
// context menu's submenu; arrow keys move between them, Enter chooses.
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import type { JSX, ReactNode } from 'react';
import { useT, type TextKey } from '../../../i18n';
import { PALETTE } from '../../../document/palette';
import { CloseIcon } from '../../../components/icons';

export interface ColorSwatchesProps {
  readonly title: string;
  readonly noColorLabel: string;
  readonly current: string | undefined;
  readonly onChoose: (color: string | null) => void;
  /** Which menu the swatches sit in. */
  readonly kind: 'dropdown' | 'context';
}

export function ColorSwatches({ title, noColorLabel, current, onChoose, kind }: ColorSwatchesProps): JSX.Element {
  const t = useT();
  const Item = kind === 'dropdown' ? DropdownMenu.Item : ContextMenu.Item;
  const Label = kind === 'dropdown' ? DropdownMenu.Label : ContextMenu.Label;
  const swatch = (key: string, label: string, chosen: boolean, color: string | null, content: ReactNode) => (
    <Item
      key={key}
      className={`color-swatches__swatch${chosen ? ' color-swatches__swatch--chosen' : ''}`}
      aria-label={label}
      title={label}
      data-color={color ?? 'none'}
      onSelect={() => onChoose(color)}
    >
      {content}
    </Item>
  );
  return (
    <>
      <Label className="color-swatches__title">{title}</Label>
      <div className="color-swatches" role="group" aria-label={title}>
        {swatch(
          'none',
          noColorLabel,
          current === undefined,
          null,
          <span className="color-swatches__none">
            <CloseIcon size={12} />
          </span>,
        )}
        {PALETTE.map((color) =>
          swatch(
            color.name,
            t(`sceneSidebar.colors.${color.name}` as TextKey),
            current === color.name,
            color.name,
            <span className="color-swatches__fill" style={{ background: color.solid }} />,
          ),
        )}
      </div>
    </>
  );
}
