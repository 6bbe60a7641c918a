// The account feature in the shell: the sidebar header with the user menu, the sign-in dialog and the Profile tab
// of Settings.
import { registerShellSlots } from '../../shell/shellSlots';
import { registerSettingsTab } from '../settings/settingsTabs';
import { AuthDialog } from './AuthDialog';
import { ProfileTab } from './ProfileTab';
import { SidebarHeader } from './SidebarHeader';

export function register(): void {
  registerShellSlots({ MainSidebarHeader: SidebarHeader, dialogs: [AuthDialog] });
  registerSettingsTab({ id: 'profile', Component: ProfileTab });
}
