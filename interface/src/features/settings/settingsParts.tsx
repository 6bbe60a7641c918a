// The building blocks of a settings tab, shared by every tab so they look alike: the tab's heading, a card with a
// title and a description, and a labelled on/off switch.
import { useId, type JSX, type ReactNode } from 'react';

export function SettingsHeading({ title, description }: { title: string; description: string }): JSX.Element {
  return (
    <header className="settings-heading">
      <h2 className="settings-heading__title">{title}</h2>
      <p className="settings-heading__description">{description}</p>
    </header>
  );
}

export function SettingsCard({
  title,
  description,
  children,
}: {
  title: string;
  description?: string;
  children?: ReactNode;
}): JSX.Element {
  const headingId = useId();
  return (
    <section className="settings-card" aria-labelledby={headingId}>
      <h3 className="settings-card__title" id={headingId}>
        {title}
      </h3>
      {description !== undefined && <p className="settings-card__description">{description}</p>}
      {children !== undefined && <div className="settings-card__body">{children}</div>}
    </section>
  );
}

/** A row of a card: a label with its explanation on the left, a control on the right. */
export function SettingsRow({
  label,
  description,
  labelId,
  descriptionId,
  children,
}: {
  label: ReactNode;
  description?: ReactNode;
  labelId?: string;
  descriptionId?: string;
  children: ReactNode;
}): JSX.Element {
  return (
    <div className="settings-row">
      <div className="settings-row__text">
        <div className="settings-row__label" id={labelId}>
          {label}
        </div>
        {description !== undefined && (
          <div className="settings-row__description" id={descriptionId}>
            {description}
          </div>
        )}
      </div>
      <div className="settings-row__control">{children}</div>
    </div>
  );
}

export function SettingSwitch({
  label,
  description,
  checked,
  onChange,
  testId,
}: {
  label: string;
  description: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  testId?: string;
}): JSX.Element {
  const id = useId();
  return (
    <SettingsRow label={label} description={description} labelId={`${id}-label`} descriptionId={`${id}-description`}>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-description`}
        className="switch"
        data-testid={testId}
        onClick={() => onChange(!checked)}
      >
        <span className="switch__thumb" />
      </button>
    </SettingsRow>
  );
}
