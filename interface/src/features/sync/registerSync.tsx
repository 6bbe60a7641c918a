// The sync feature in the shell: the followers of the sync status and events (the indicator itself sits in the
// account feature's sidebar header, beside the user menu).
import { registerShellSlots } from '../../shell/shellSlots';
import { SyncFollowers } from './SyncFollowers';

export function register(): void {
  registerShellSlots({ dialogs: [SyncFollowers] });
}
