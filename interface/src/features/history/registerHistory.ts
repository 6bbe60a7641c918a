// The history feature in the shell: the version history panel beside the editor (a drawer on narrow windows) and the
// history button with its version count on the script toolbar.
import { atToolbarPlace, registerShellSlots } from '../../shell/shellSlots';
import { HistoryButton } from './HistoryButton';
import { HistoryPanel } from './HistoryPanel';
import './history.css';

export function register(): void {
  registerShellSlots({ HistoryPanel, scriptToolbarButtons: [atToolbarPlace(HistoryButton, 'history')] });
}
