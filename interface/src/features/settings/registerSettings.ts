// The settings feature in the shell: the Settings view and its Editor tab. Other features add their tabs with
// `registerSettingsTab` (settingsTabs.ts).
import { registerShellSlots } from '../../shell/shellSlots';
import { EditorSettingsTab } from './EditorSettingsTab';
import { SettingsView } from './SettingsView';
import { registerSettingsTab } from './settingsTabs';

export function register(): void {
  registerSettingsTab({ id: 'editor', Component: EditorSettingsTab });
  registerShellSlots({ views: { settings: SettingsView } });
}
