// Where the UIStore reads and writes the preferences record: the engine's userPreferences area over the bridge.
// Tests hand the store a gateway over the fake engine instead.
import { engine } from '../engine/engineBridge';
import type { EngineBridge } from '../engine/bridgeTypes';

export type PreferencesRecord = Record<string, unknown>;

export interface PreferencesGateway {
  /** The user's record, or null when there is none. Rejects when the engine cannot answer. */
  load(userId: string): Promise<PreferencesRecord | null>;
  save(record: PreferencesRecord): Promise<void>;
}

export function bridgePreferencesGateway(bridge: () => EngineBridge = engine): PreferencesGateway {
  return {
    async load(userId) {
      const found = await bridge().call<PreferencesRecord | null>('userPreferences.load', { userId });
      return found ?? null;
    },
    async save(record) {
      await bridge().call('userPreferences.save', { fields: record });
    },
  };
}
