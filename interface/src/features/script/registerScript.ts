// The script feature in the shell: the editor with its title page in the centre of the script view, and the scene
// list in its secondary sidebar.
import { registerShellSlots } from '../../shell/shellSlots';
import { SceneListPanel } from './SceneListPanel';
import { ScriptWorkspace } from './ScriptWorkspace';

export function register(): void {
  registerShellSlots({ ScriptWorkspace, SceneSidebar: SceneListPanel });
}
