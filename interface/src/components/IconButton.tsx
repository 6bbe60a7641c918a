// A square button with an icon; its label is both the accessible name and the tooltip.
import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from 'react';
import { Tooltip } from './Tooltip';

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  label: string;
  icon: ReactNode;
  /** Shown in the tooltip after the label, e.g. the key binding. */
  hint?: string;
  pressed?: boolean;
  tooltipSide?: 'top' | 'right' | 'bottom' | 'left';
}

export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { label, icon, hint, pressed, tooltipSide, className, type = 'button', ...rest },
  ref,
) {
  const classes = ['icon-button', className].filter(Boolean).join(' ');
  const content = hint === undefined ? label : (
    <>
      {label} <kbd className="tooltip__hint">{hint}</kbd>
    </>
  );
  return (
    <Tooltip content={content} side={tooltipSide}>
      <button ref={ref} type={type} className={classes} aria-label={label} aria-pressed={pressed} {...rest}>
        {icon}
      </button>
    </Tooltip>
  );
});
