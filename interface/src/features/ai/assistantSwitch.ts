// The writer's "AI assistant" switch, kept in the local key-value store where the engine reads it before every AI
// request: switched off, the page shows no AI control and the engine sends nothing.
import { CONFIG } from '../../config/configuration';
import { useAIStore } from '../../stores/AIStore';
import { bridgeKeyValueStore } from '../../stores/keyValueStore';

const OFF = 'off';
const ON = 'on';

export async function loadAssistantSwitch(): Promise<void> {
  const stored = await bridgeKeyValueStore().get(CONFIG.AI_ASSISTANT_STORAGE_KEY);
  useAIStore.getState().setAssistantEnabled(stored !== OFF);
}

export async function setAssistantSwitch(enabled: boolean): Promise<void> {
  useAIStore.getState().setAssistantEnabled(enabled);
  try {
    await bridgeKeyValueStore().set(CONFIG.AI_ASSISTANT_STORAGE_KEY, enabled ? ON : OFF);
  } catch (error) {
    console.error('[AI] Could not store the AI assistant switch:', error);
  }
}
