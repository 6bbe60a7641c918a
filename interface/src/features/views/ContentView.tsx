// The frame every content view shares: a header line (icon, title, subtitle, count with its singular or plural word)
// and a grid of cards that grows from one column to two, three and four at 640, 1024 and 1280 px. A card is one
// button: the click (or Enter) opens the script it stands for.
import type { JSX, ReactNode } from 'react';
import type { TextKey } from '../../i18n';
import { loadAndActivateScript } from '../../stores/scriptActivation';
import './views.css';

export function countText(t: (key: TextKey) => string, count: number, one: TextKey, many: TextKey): string {
  return `${count} ${t(count === 1 ? one : many)}`;
}

export function ViewHeader({
  icon,
  title,
  subtitle,
  count,
}: {
  icon: ReactNode;
  title: string;
  subtitle?: string;
  count?: string;
}): JSX.Element {
  return (
    <header className="content-view__header">
      <span className="content-view__icon">{icon}</span>
      <h1 className="content-view__title" title={title}>
        {title}
      </h1>
      {subtitle !== undefined && <span className="content-view__subtitle" title={subtitle}>{subtitle}</span>}
      {count !== undefined && <span className="content-view__count">{count}</span>}
    </header>
  );
}

export function CardGrid({ children, testId }: { children: ReactNode; testId?: string }): JSX.Element {
  return (
    <ul className="card-grid" data-testid={testId}>
      {children}
    </ul>
  );
}

export function openScript(scriptId: string): void {
  void loadAndActivateScript(scriptId);
}

export function Card({
  onOpen,
  children,
  aside,
  testId,
}: {
  onOpen(): void;
  children: ReactNode;
  /** Controls beside the card's main button (a star...). */
  aside?: ReactNode;
  testId?: string;
}): JSX.Element {
  return (
    <li className="card" data-testid={testId}>
      <button type="button" className="card__main" onClick={onOpen}>
        {children}
      </button>
      {aside !== undefined && <span className="card__aside">{aside}</span>}
    </li>
  );
}

export function EmptyState({ icon, title, description, children }: { icon: ReactNode; title: string; description: string; children?: ReactNode }): JSX.Element {
  return (
    <div className="content-view__empty" data-testid="view-empty">
      <span className="content-view__empty-icon">{icon}</span>
      <h2 className="content-view__empty-title">{title}</h2>
      <p className="content-view__empty-text">{description}</p>
      {children}
    </div>
  );
}
