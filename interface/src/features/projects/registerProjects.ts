// The projects feature in the shell: the project tree in the main sidebar and the dialogs that create and rename.
import { registerShellSlots } from '../../shell/shellSlots';
import { NewProjectDialog } from './NewProjectDialog';
import { NewScriptDialog } from './NewScriptDialog';
import { ProjectTreePanel } from './ProjectTreePanel';
import { RenameDialog } from './RenameDialog';

export function register(): void {
  registerShellSlots({ MainSidebar: ProjectTreePanel, dialogs: [NewProjectDialog, NewScriptDialog, RenameDialog] });
}
