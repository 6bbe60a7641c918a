// The settings tab registry: tabs keep their fixed order whatever the order of registration, a second registration
// replaces the first, and a stored choice that names no registered tab shows the first tab.
import { describe, expect, it } from 'vitest';
import { registerSettingsTab, shownSettingsTab, useSettingsTabs } from './settingsTabs';
import { tabAfterKey } from './SettingsView';

const Tab = () => null;
const Other = () => null;

describe('settings tabs', () => {
  it('orders, replaces, and falls back to the first tab', () => {
    useSettingsTabs.setState({ tabs: [] });
    expect(shownSettingsTab(useSettingsTabs.getState().tabs, 'editor')).toBeNull();
    registerSettingsTab({ id: 'profile', Component: Tab });
    registerSettingsTab({ id: 'backup', Component: Tab });
    registerSettingsTab({ id: 'editor', Component: Tab });
    registerSettingsTab({ id: 'backup', Component: Other });
    const tabs = useSettingsTabs.getState().tabs;
    expect(tabs.map((tab) => tab.id)).toEqual(['editor', 'backup', 'profile']);
    expect(tabs[1]!.Component).toBe(Other);
    expect(shownSettingsTab(tabs, 'profile')?.id).toBe('profile');
    expect(shownSettingsTab(tabs, 'shortcuts')?.id).toBe('editor');
    expect(shownSettingsTab(tabs, 'no-such-tab')?.id).toBe('editor');
  });

  it.each([
    ['ArrowDown', 'editor', 'backup'],
    ['ArrowRight', 'profile', 'editor'],
    ['ArrowUp', 'editor', 'profile'],
    ['End', 'editor', 'profile'],
    ['Home', 'profile', 'editor'],
    ['Tab', 'editor', null],
  ] as const)('%s from %s goes to %s', (key, from, to) => {
    expect(tabAfterKey(['editor', 'backup', 'profile'], from, key)).toBe(to);
  });
});
