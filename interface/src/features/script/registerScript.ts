// The script feature in the shell: the editor with its title page in the centre of the script view, and the scene
// list in its secondary sidebar; the save state at the start of the script toolbar.
import { registerShellSlots } from '../../shell/shellSlots';
import { SaveStatusIndicator } from './SaveStatusIndicator';
import { SceneListPanel } from './SceneListPanel';
import { ScriptWorkspace } from './ScriptWorkspace';

export function register(): void {
  registerShellSlots({ ScriptWorkspace, SceneSidebar: SceneListPanel, ScriptToolbarStart: SaveStatusIndicator });
}
