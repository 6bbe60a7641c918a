// The AI assistant in the shell: its listener inside the open script's editor, its two dialogs, and its entry points
// in the scene sidebar (the footer's "Generate scenes with AI", each scene's regenerate button and menu item).
import { useEffect, type JSX } from 'react';
import { registerShellSlots } from '../../shell/shellSlots';
import { registerSceneSidebarExtensions } from '../script/scenes/sceneSidebarSlots';
import { AIEditorPlugin } from './AIEditorPlugin';
import { GenerateScenesButton, RegenerateSceneButton, RegenerateSceneMenuItem } from './entryPoints';
import { loadAssistantSwitch } from './assistantSwitch';
import { GenerateScenesDialog, RegenerateSceneDialog } from './SceneAIDialog';

function AssistantSwitchLoader(): JSX.Element | null {
  useEffect(() => {
    void loadAssistantSwitch();
  }, []);
  return null;
}

export function register(): void {
  registerShellSlots({
    editorPlugins: [AIEditorPlugin],
    dialogs: [AssistantSwitchLoader, GenerateScenesDialog, RegenerateSceneDialog],
  });
  registerSceneSidebarExtensions({
    footerActions: [GenerateScenesButton],
    sceneActions: [RegenerateSceneButton],
    sceneMenuItems: [RegenerateSceneMenuItem],
  });
}
