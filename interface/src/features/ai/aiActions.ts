// The assistant's two actions from the writer's side. Each hands the editor's waiting edit to the engine first (the
// engine builds the context from the stored text), asks the engine, and puts the answer where it belongs: into the
// open editor as one change when the script that asked is still open, otherwise into that script through the
// engine's save road. The writer keeps typing meanwhile; the answer is applied to the document as it is when it
// arrives.
import { toast } from '../../components/toast';
import { t } from '../../i18n';
import type { AIOutcome, ParsedLine } from '../../engine/api';
import { useAIStore } from '../../stores/AIStore';
import { flushOpenEditors } from '../../stores/editorFlush';
import { saveSettled } from '../../stores/scriptSaving';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceApi } from '../../stores/workspaceEngine';
import { AIActionError, aiRequestRefusal, executeAIRequest } from './aiRequest';
import { hasInsertionTarget } from './insertionTargets';

const PREFIX = '[AI]';

async function handOverEdits(scriptId: string): Promise<void> {
  flushOpenEditors();
  await saveSettled(scriptId);
}

function currentUserId(): string | null {
  return useUserStore.getState().currentUser?.id ?? null;
}

/**
 * The lines of an engine answer, or the failure: a refusal the writer is told about on its own (sign-in, busy,
 * missing scene...) gives null after its toast; a failure of the model throws for the request's error toast.
 */
function linesOf(outcome: AIOutcome, fallback: string): ParsedLine[] | null {
  if (outcome.success) return outcome.lines;
  switch (outcome.reason) {
    case 'notAuthenticated':
      useUserStore.getState().setShowAuthDialog(true);
      return null;
    case 'busy':
      toast.warning('ai.pleaseWaitForAI');
      return null;
    case 'disabled':
      toast.info('ai.assistantSwitchedOff');
      return null;
    case 'missingScene':
      toast.error('ai.missingSceneInfo');
      return null;
    case 'noContent':
      toast.error('ai.noScriptContent');
      return null;
    case 'noContext':
      toast.error('ai.couldNotPrepareContext');
      return null;
    case 'emptyReply':
      throw new AIActionError(t('toasts.ai.noLinesInAnswer'));
    default:
      throw new AIActionError(outcome.error !== '' ? outcome.error : fallback);
  }
}

/** An answer for a script no editor holds: into its stored text through the engine. */
async function applyThroughEngine(scriptId: string, lines: ParsedLine[], sceneId: string | null): Promise<void> {
  await saveSettled(scriptId);
  try {
    await workspaceApi().ai.applyLines({ scriptId, lines, sceneId, userId: currentUserId() });
    console.info(`${PREFIX} Answer stored in script ${scriptId}, which is no longer open`);
  } catch (error) {
    console.error(`${PREFIX} Could not store the answer in script ${scriptId}:`, error);
    if (sceneId === null) toast.error('ai.answerNotStored');
  }
}

function deliverGenerated(scriptId: string, lines: ParsedLine[]): void {
  if (lines.length === 0) return;
  if (hasInsertionTarget(scriptId)) {
    useAIStore.getState().setPendingContent({ scriptId, lines });
    // The open editor takes it at once; still waiting means the editor went away in between.
    if (useAIStore.getState().pendingContent === null) return;
    useAIStore.getState().setPendingContent(null);
  }
  void applyThroughEngine(scriptId, lines, null);
}

function deliverRegenerated(scriptId: string, sceneId: string, sceneTitle: string, lines: ParsedLine[]): void {
  if (hasInsertionTarget(scriptId)) {
    useAIStore.getState().setPendingRegeneration({ scriptId, sceneId, sceneTitle, content: lines });
    if (useAIStore.getState().pendingRegeneration === null) return;
    useAIStore.getState().setPendingRegeneration(null);
  }
  void applyThroughEngine(scriptId, lines, sceneId);
}

/** New scenes at the end of the open script (`handleGenerate`). */
export async function generateScenes(count: number, instructions: string): Promise<void> {
  const scriptId = useScriptStore.getState().activeScriptId;
  const store = useAIStore.getState();
  store.setShowGenerateDialog(false);
  if (scriptId === null) {
    toast.error('ai.noScriptContent');
    return;
  }
  if (aiRequestRefusal() !== null) return;
  store.setIsGenerating(true, scriptId);
  store.setGenerationError(null);
  const result = await executeAIRequest(
    async () => {
      await handOverEdits(scriptId);
      const outcome = await workspaceApi().ai.generateScenes({ scriptId, count, instructions });
      return linesOf(outcome, 'Failed to generate scenes');
    },
    { errorPrefix: 'sceneGeneration' },
  );
  if (result.success && result.data !== null) {
    deliverGenerated(scriptId, result.data);
    toast.success(['ai.generated', count, count === 1 ? 'ai.scene' : 'ai.scenes']);
  } else if (!result.success) {
    useAIStore.getState().setGenerationError(result.error);
  }
  useAIStore.getState().setIsGenerating(false);
}

/** A new version of one scene of the open script, in place (`handleRegenerate`). */
export async function regenerateScene(sceneId: string | null, instructions: string): Promise<void> {
  const scriptId = useScriptStore.getState().activeScriptId;
  const store = useAIStore.getState();
  store.setRegenerateTarget(null);
  const scene = sceneId === null ? undefined : useScriptStore.getState().getSceneById(sceneId);
  if (scene === undefined || sceneId === null) {
    toast.error('ai.missingSceneInfo');
    return;
  }
  if (scriptId === null || !useScriptStore.getState().editorContent) {
    toast.error('ai.noScriptContent');
    return;
  }
  if (aiRequestRefusal() !== null) return;
  store.setRegeneratingSceneId(sceneId, scriptId);
  const result = await executeAIRequest(
    async () => {
      await handOverEdits(scriptId);
      const outcome = await workspaceApi().ai.regenerateScene({ scriptId, sceneId, instructions });
      const lines = linesOf(outcome, 'Failed to regenerate scene');
      return lines === null ? null : { lines, title: outcome.sceneTitle ?? scene.title };
    },
    { errorPrefix: 'sceneRegeneration' },
  );
  if (result.success && result.data !== null) {
    deliverRegenerated(scriptId, sceneId, result.data.title, result.data.lines);
    toast.success('ai.sceneRegenerated');
  }
  useAIStore.getState().setRegeneratingSceneId(null);
}
