// The Settings view: the registered tabs as a tablist (a column on the left in a wide window, a strip above the
// content in a narrow one) and the chosen tab's content. The chosen tab is `settingsTab` of the UIStore, so the user
// menu's "Profile" entry can open the view on its tab. Keyboard: the tablist is one Tab stop; arrow keys, Home and
// End move between tabs and show them at once (the tabs' content is cheap to draw).
import { useRef, type JSX, type KeyboardEvent } from 'react';
import { useT, type TextKey } from '../../i18n';
import { useWideWindow } from '../../shell/useWideWindow';
import { useUIStore, type SettingsTab } from '../../stores/UIStore';
import { shownSettingsTab, useSettingsTabs } from './settingsTabs';
import './settings.css';

const tabDomId = (id: SettingsTab) => `settings-tab-${id}`;
const panelDomId = (id: SettingsTab) => `settings-panel-${id}`;

/** The tab a key press moves to, or null when the key does not move. */
export function tabAfterKey(ids: readonly SettingsTab[], current: SettingsTab, key: string): SettingsTab | null {
  const index = ids.indexOf(current);
  if (index < 0 || ids.length === 0) return null;
  switch (key) {
    case 'ArrowDown':
    case 'ArrowRight':
      return ids[(index + 1) % ids.length]!;
    case 'ArrowUp':
    case 'ArrowLeft':
      return ids[(index - 1 + ids.length) % ids.length]!;
    case 'Home':
      return ids[0]!;
    case 'End':
      return ids[ids.length - 1]!;
    default:
      return null;
  }
}

export function SettingsView(): JSX.Element {
  const t = useT();
  const wide = useWideWindow();
  const tabs = useSettingsTabs((state) => state.tabs);
  const chosen = useUIStore((state) => state.settingsTab);
  const shown = shownSettingsTab(tabs, chosen);
  const buttons = useRef(new Map<SettingsTab, HTMLButtonElement>());
  const ids = tabs.map((tab) => tab.id);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (shown === null) return;
    const next = tabAfterKey(ids, shown.id, event.key);
    if (next === null) return;
    event.preventDefault();
    useUIStore.getState().setSettingsTab(next);
    buttons.current.get(next)?.focus();
  };

  const Content = shown?.Component;
  return (
    <div className={`settings${wide ? ' settings--wide' : ''}`} data-testid="settings-view">
      <h1 className="settings__title">{t('settings.title')}</h1>
      <div className="settings__body">
        <div
          role="tablist"
          aria-label={t('settings.title')}
          aria-orientation={wide ? 'vertical' : 'horizontal'}
          className="settings__tabs"
          onKeyDown={onKeyDown}
        >
          {tabs.map((tab) => {
            const selected = tab.id === shown?.id;
            return (
              <button
                key={tab.id}
                ref={(element) => {
                  if (element === null) buttons.current.delete(tab.id);
                  else buttons.current.set(tab.id, element);
                }}
                type="button"
                role="tab"
                id={tabDomId(tab.id)}
                aria-selected={selected}
                aria-controls={panelDomId(tab.id)}
                tabIndex={selected ? 0 : -1}
                className="settings__tab"
                onClick={() => useUIStore.getState().setSettingsTab(tab.id)}
              >
                {t(`settings.tabs.${tab.id}` as TextKey)}
              </button>
            );
          })}
        </div>
        {shown !== null && Content !== undefined && (
          <div
            role="tabpanel"
            id={panelDomId(shown.id)}
            aria-labelledby={tabDomId(shown.id)}
            tabIndex={0}
            className="settings__panel"
          >
            <Content />
          </div>
        )}
      </div>
    </div>
  );
}
