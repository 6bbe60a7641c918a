// The backup feature in the shell: the Backup tab of Settings and the start-up reminder.
import { registerShellSlots } from '../../shell/shellSlots';
import { registerSettingsTab } from '../settings/settingsTabs';
import { BackupReminder } from './BackupReminder';
import { BackupTab } from './BackupTab';

export function register(): void {
  registerSettingsTab({ id: 'backup', Component: BackupTab });
  registerShellSlots({ dialogs: [BackupReminder] });
}
