// The local key-value store (small persistent texts by key: "varlune_lang", "theme", ...). It lives in the engine's
// database; the interface reaches it over the bridge. Reads that fail count as "nothing stored".
import { createEngineApi } from '../engine/api';
import type { EngineBridge } from '../engine/bridgeTypes';
import { engine } from '../engine/engineBridge';

export interface KeyValueStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
}

export function bridgeKeyValueStore(bridge: () => EngineBridge = engine): KeyValueStore {
  return {
    async get(key) {
      try {
        const value = await createEngineApi(bridge()).kv.get({ key });
        return typeof value === 'string' ? value : null;
      } catch {
        return null;
      }
    },
    async set(key, value) {
      await createEngineApi(bridge()).kv.set({ key, value });
    },
  };
}
