// The account feature in the shell: the sidebar header (user menu and sync state), the sign-in dialog, the
// followers of the account's events, and the Profile tab of Settings.
import { registerShellSlots } from '../../shell/shellSlots';
import { registerSettingsTab } from '../settings/settingsTabs';
import { AccountFollowers } from './AccountFollowers';
import { AuthDialog } from './AuthDialog';
import { ProfileTab } from './ProfileTab';
import { SidebarHeader } from './SidebarHeader';

export function register(): void {
  registerShellSlots({ MainSidebarHeader: SidebarHeader, dialogs: [AuthDialog, AccountFollowers] });
  registerSettingsTab({ id: 'profile', Component: ProfileTab });
}
