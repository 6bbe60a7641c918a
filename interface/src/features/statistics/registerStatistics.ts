// The statistics feature in the shell: its button on the script bar (the dialog comes with it).
import { atToolbarPlace, registerShellSlots } from '../../shell/shellSlots';
import { StatisticsButton } from './StatisticsButton';
import './statistics.css';

export function register(): void {
  registerShellSlots({ scriptToolbarButtons: [atToolbarPlace(StatisticsButton, 'statistics')] });
}
