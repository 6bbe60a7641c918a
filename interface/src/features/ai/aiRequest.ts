// The guard around every AI action (`executeAIRequest`): an account must be signed in and no other AI action may be
// running; a failure of the action becomes one error toast, "{prefix} failed: {message}". The engine checks the same
// again before it sends anything, so a page that skipped this would still send nothing.
import { toast } from '../../components/toast';
import { isAIBusy, useAIStore } from '../../stores/AIStore';

export type AIRequestPrefix = 'sceneGeneration' | 'sceneRegeneration';

const LOG_PREFIX: Record<AIRequestPrefix, string> = {
  sceneGeneration: 'Scene generation',
  sceneRegeneration: 'Scene regeneration',
};

export type AIRequestResult<T> = { success: true; data: T } | { success: false; error: string };

export interface AIRequestOptions {
  errorPrefix: AIRequestPrefix;
  showErrorToast?: boolean;
}

/** The failure of an action whose text the writer reads after the prefix. */
export class AIActionError extends Error {}

/** The checks that come before the action runs; null when it may run. */
export function aiRequestRefusal(showErrorToast = true): 'Authentication required' | 'AI Busy' | null {
  if (!useAIStore.getState().requireAuth()) return 'Authentication required';
  if (isAIBusy()) {
    if (showErrorToast) toast.warning('ai.pleaseWaitForAI');
    return 'AI Busy';
  }
  return null;
}

export async function executeAIRequest<T>(
  action: () => Promise<T>,
  { errorPrefix, showErrorToast = true }: AIRequestOptions,
): Promise<AIRequestResult<T>> {
  try {
    return { success: true, data: await action() };
  } catch (error) {
    const message = error instanceof Error && error.message !== '' ? error.message : null;
    console.error(`[useAIRequest] ${LOG_PREFIX[errorPrefix]} failed:`, error);
    if (showErrorToast) {
      const failed = errorPrefix === 'sceneGeneration' ? 'ai.sceneGenerationFailed' : 'ai.sceneRegenerationFailed';
      toast.error(message === null ? [failed, 'ai.unknownError'] : [failed, { value: message }]);
    }
    return { success: false, error: message ?? 'Unknown error' };
  }
}
