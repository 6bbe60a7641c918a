// The account feature in the shell: the sidebar header with the user menu.
import { registerShellSlots } from '../../shell/shellSlots';
import { SidebarHeader } from './SidebarHeader';

export function register(): void {
  registerShellSlots({ MainSidebarHeader: SidebarHeader });
}
