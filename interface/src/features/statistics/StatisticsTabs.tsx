// A row of tabs over one panel: arrows, Home and End move between tabs (and show them), as a tab list should.
import { useRef, type JSX, type KeyboardEvent, type ReactNode } from 'react';

export interface TabDefinition<Id extends string> {
  id: Id;
  label: string;
}

export function StatisticsTabs<Id extends string>({
  tabs,
  selected,
  onSelect,
  children,
}: {
  tabs: readonly TabDefinition<Id>[];
  selected: Id;
  onSelect: (id: Id) => void;
  children: ReactNode;
}): JSX.Element {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const move = (event: KeyboardEvent, index: number) => {
    const last = tabs.length - 1;
    const next =
      event.key === 'ArrowRight' ? (index === last ? 0 : index + 1)
      : event.key === 'ArrowLeft' ? (index === 0 ? last : index - 1)
      : event.key === 'Home' ? 0
      : event.key === 'End' ? last
      : null;
    if (next === null) return;
    event.preventDefault();
    const tab = tabs[next];
    if (tab === undefined) return;
    onSelect(tab.id);
    buttons.current[next]?.focus();
  };
  return (
    <div className="statistics-tabs">
      <div className="statistics-tabs__list" role="tablist">
        {tabs.map((tab, index) => (
          <button
            key={tab.id}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            role="tab"
            id={`statistics-tab-${tab.id}`}
            aria-selected={tab.id === selected}
            aria-controls="statistics-panel"
            tabIndex={tab.id === selected ? 0 : -1}
            className="statistics-tabs__tab"
            onClick={() => onSelect(tab.id)}
            onKeyDown={(event) => move(event, index)}
          >
            {tab.label}
          </button>
        ))}
      </div>
      <div id="statistics-panel" role="tabpanel" aria-labelledby={`statistics-tab-${selected}`} className="statistics-tabs__panel">
        {children}
      </div>
    </div>
  );
}
