// The tabs of the Settings view. Each tab is contributed by the feature that owns it (the editor settings here, the
// backup tab by the backup feature, the profile tab by the account feature), from that feature's registering file:
//
//   import { registerSettingsTab } from '../settings/settingsTabs';
//   registerSettingsTab({ id: 'backup', Component: BackupTab });
//
// The view lists the registered tabs in the fixed order below, whatever the order of registration.
import type { ComponentType } from 'react';
import { create } from 'zustand';
import type { SettingsTab } from '../../stores/UIStore';

/** The order of the tabs in the view. */
export const SETTINGS_TAB_ORDER: readonly SettingsTab[] = ['editor', 'backup', 'shortcuts', 'profile'];

export interface SettingsTabEntry {
  id: SettingsTab;
  Component: ComponentType;
}

interface SettingsTabsState {
  tabs: readonly SettingsTabEntry[];
}

export const useSettingsTabs = create<SettingsTabsState>()(() => ({ tabs: [] }));

/** Adds a tab, or replaces the one registered under the same id. */
export function registerSettingsTab(entry: SettingsTabEntry): void {
  const others = useSettingsTabs.getState().tabs.filter((tab) => tab.id !== entry.id);
  const tabs = [...others, entry].sort((a, b) => SETTINGS_TAB_ORDER.indexOf(a.id) - SETTINGS_TAB_ORDER.indexOf(b.id));
  useSettingsTabs.setState({ tabs });
}

/** The tab to show for the stored choice: the chosen one when registered, else the first (an unknown id included). */
export function shownSettingsTab(tabs: readonly SettingsTabEntry[], chosen: string): SettingsTabEntry | null {
  return tabs.find((tab) => tab.id === chosen) ?? tabs[0] ?? null;
}
