// The AI assistant in the shell: its listener inside the open script's editor and its two dialogs. The scene sidebar
// places the entry points (entryPoints.tsx).
import { useEffect, type JSX } from 'react';
import { registerShellSlots } from '../../shell/shellSlots';
import { AIEditorPlugin } from './AIEditorPlugin';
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
}
