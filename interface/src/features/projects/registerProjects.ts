// The projects feature in the shell: the project tree in the main sidebar and the new-script dialog.
import { registerShellSlots } from '../../shell/shellSlots';
import { NewScriptDialog } from './NewScriptDialog';
import { ProjectTreePanel } from './ProjectTreePanel';

export function register(): void {
  registerShellSlots({ MainSidebar: ProjectTreePanel, dialogs: [NewScriptDialog] });
}
