// Scripts in and out: the script bar's "More options" menu with the imports and exports.
import { atToolbarPlace, registerShellSlots } from '../../shell/shellSlots';
import { MoreOptionsMenu } from './MoreOptionsMenu';

export function register(): void {
  registerShellSlots({ scriptToolbarButtons: [atToolbarPlace(MoreOptionsMenu, 'moreOptions')] });
}
