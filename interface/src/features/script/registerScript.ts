// The script feature in the shell: the editor with its title page in the centre of the script view, the scene
// sidebar beside it with the editor's scene listeners (margin numbers, active scene, reordering, focus mode, notes, the caret), and the
// save state at the start of the script toolbar.
import { registerShellSlots } from '../../shell/shellSlots';
import { SaveStatusIndicator } from './SaveStatusIndicator';
import { CustomCaretPlugin, FocusModePlugin, NotesPlugin, SceneReorderPlugin, SceneTrackingPlugin } from './SceneEditorPlugins';
import { SceneSidebar } from './SceneSidebar';
import { ScriptWorkspace } from './ScriptWorkspace';

export function register(): void {
  registerShellSlots({
    ScriptWorkspace,
    SceneSidebar,
    ScriptToolbarStart: SaveStatusIndicator,
    editorPlugins: [SceneTrackingPlugin, SceneReorderPlugin, FocusModePlugin, NotesPlugin, CustomCaretPlugin],
  });
}
