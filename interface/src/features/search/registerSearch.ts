// The search feature in the shell: the magnifier in the sidebar footer, the dialog (with its Ctrl+Shift+K), and the
// editor's side of opening a hit.
import { registerShellSlots } from '../../shell/shellSlots';
import { SearchButton } from './SearchButton';
import { SearchDialog } from './SearchDialog';
import { SearchNavigationPlugin } from './SearchNavigationPlugin';
import './search.css';

export function register(): void {
  registerShellSlots({ mainSidebarFooterButtons: [SearchButton], dialogs: [SearchDialog], editorPlugins: [SearchNavigationPlugin] });
}
