// The AI assistant's state: what is running (a generation, or the regeneration of one scene), what has arrived and
// waits for the editor to put in, the generate dialog, and the writer's "AI assistant" switch. Every change is
// named after its action. An answer waiting here always names the script it was asked for, so the editor of another
// script never takes it.
import { create } from 'zustand';
import type { ParsedLine } from '../engine/api';
import { createActionLog, labelledSetter } from './actionLabels';
import { useUserStore } from './UserStore';

export interface PendingContent {
  scriptId: string;
  lines: ParsedLine[];
}

export interface PendingRegeneration {
  scriptId: string;
  sceneId: string;
  sceneTitle: string;
  content: ParsedLine[];
}

/** The scene a regenerate dialog is open for. */
export interface RegenerateTarget {
  sceneId: string;
  title: string;
}

export interface AIState {
  pendingContent: PendingContent | null;
  pendingRegeneration: PendingRegeneration | null;
  regeneratingSceneId: string | null;
  /** The script of the running action (generation or regeneration). */
  requestScriptId: string | null;
  isGenerating: boolean;
  generationError: string | null;
  showGenerateDialog: boolean;
  regenerateTarget: RegenerateTarget | null;
  /** Settings > Editor > "AI assistant": off hides every AI control and the engine sends nothing. */
  assistantEnabled: boolean;
}

export interface AIActions {
  setPendingContent(pending: PendingContent | null): void;
  setIsGenerating(generating: boolean, scriptId?: string | null): void;
  setGenerationError(error: string | null): void;
  setShowGenerateDialog(open: boolean): void;
  setRegenerateTarget(target: RegenerateTarget | null): void;
  /** Back to the initial state, the dialog flag and the switch excepted. */
  clearGeneration(): void;
  setRegeneratingSceneId(sceneId: string | null, scriptId?: string | null): void;
  setPendingRegeneration(pending: PendingRegeneration | null): void;
  setAssistantEnabled(enabled: boolean): void;
  /** True when an account is signed in; otherwise opens the sign-in dialog and answers false. */
  requireAuth(): boolean;
}

export type AIStoreState = AIState & AIActions;

export function initialAIState(): AIState {
  return {
    pendingContent: null,
    pendingRegeneration: null,
    regeneratingSceneId: null,
    requestScriptId: null,
    isGenerating: false,
    generationError: null,
    showGenerateDialog: false,
    regenerateTarget: null,
    assistantEnabled: true,
  };
}

export const aiActionLog = createActionLog();

export const useAIStore = create<AIStoreState>()((setState, get) => {
  const set = labelledSetter<AIStoreState>(setState, aiActionLog);
  return {
    ...initialAIState(),
    setPendingContent: (pendingContent) => set('setPendingContent', { pendingContent }),
    setIsGenerating: (isGenerating, scriptId = null) =>
      set('setIsGenerating', { isGenerating, requestScriptId: isGenerating ? scriptId : null }),
    setGenerationError: (generationError) => set('setGenerationError', { generationError }),
    setShowGenerateDialog: (showGenerateDialog) => set('setShowGenerateDialog', { showGenerateDialog }),
    setRegenerateTarget: (regenerateTarget) => set('setRegenerateTarget', { regenerateTarget }),
    clearGeneration: () => {
      const { showGenerateDialog, assistantEnabled } = get();
      set('clearGeneration', { ...initialAIState(), showGenerateDialog, assistantEnabled });
    },
    setRegeneratingSceneId: (regeneratingSceneId, scriptId = null) =>
      set('setRegeneratingSceneId', {
        regeneratingSceneId,
        requestScriptId: regeneratingSceneId === null ? null : scriptId,
      }),
    setPendingRegeneration: (pendingRegeneration) => set('setPendingRegeneration', { pendingRegeneration }),
    setAssistantEnabled: (assistantEnabled) => set('setAssistantEnabled', { assistantEnabled }),
    requireAuth: () => {
      if (useUserStore.getState().isAuthenticated) return true;
      useUserStore.getState().setShowAuthDialog(true);
      return false;
    },
  };
});

/** A generation or a regeneration is running. */
export function isAIBusy(state: AIState = useAIStore.getState()): boolean {
  return state.isGenerating || state.regeneratingSceneId !== null;
}

export function useIsAIBusy(): boolean {
  return useAIStore((state) => isAIBusy(state));
}
