// The main sidebar's quick access (favourites, trash, settings) in the shell.
import { registerShellSlots } from '../../shell/shellSlots';
import { QuickAccess } from './QuickAccess';

export function register(): void {
  registerShellSlots({ MainSidebarQuickAccess: QuickAccess });
}
