// Where the UIStore reads and writes the preferences record: the engine's userPreferences area over the bridge.
// Tests hand the store a gateway over the fake engine instead.
import { createEngineApi, type UserPreferencesRecord } from '../engine/api';
import type { EngineBridge } from '../engine/bridgeTypes';
import { engine } from '../engine/engineBridge';

export type PreferencesRecord = Record<string, unknown>;

export interface PreferencesGateway {
  /** The user's record, or null when there is none. Rejects when the engine cannot answer. */
  load(userId: string): Promise<PreferencesRecord | null>;
  save(record: PreferencesRecord): Promise<void>;
}

export function bridgePreferencesGateway(bridge: () => EngineBridge = engine): PreferencesGateway {
  return {
    async load(userId) {
      return (await createEngineApi(bridge()).userPreferences.load({ userId })) ?? null;
    },
    async save(record) {
      await createEngineApi(bridge()).userPreferences.save({ fields: record as UserPreferencesRecord });
    },
  };
}
