// The first exchange with the engine when the page starts: the engine's version, and its configuration table
// compared with the one this interface was built with (both come from engine/config/configuration.json, so a
// difference means the interface and the engine come from different builds). The page's root element carries the
// outcome as data attributes: data-engine-version, or data-engine="none" / "unreachable".
import { CONFIG } from '../config/configuration';
import { createEngineApi, type EngineVersion } from './api';
import type { EngineBridge } from './bridgeTypes';

export type { EngineVersion };

export interface HandshakeResult {
  version: EngineVersion | null;
  sameConfiguration: boolean;
}

function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export async function engineHandshake(bridge: EngineBridge, root: HTMLElement): Promise<HandshakeResult> {
  if (bridge.transport === 'none') {
    root.dataset.engine = 'none';
    return { version: null, sameConfiguration: false };
  }
  try {
    const api = createEngineApi(bridge);
    const [version, table] = await Promise.all([api.engine.version(), api.config.table()]);
    const sameConfiguration = sameJson(table, CONFIG);
    if (!sameConfiguration) {
      console.warn('[Bridge] The engine was built with another configuration table than the interface');
    }
    root.dataset.engine = bridge.transport;
    root.dataset.engineVersion = version.version;
    // For the cold-start benchmark: when the engine's first answer reached the page.
    performance.mark('varlune:engine-handshake');
    return { version, sameConfiguration };
  } catch (error) {
    console.error('[Bridge] The engine did not answer:', error);
    root.dataset.engine = 'unreachable';
    return { version: null, sameConfiguration: false };
  }
}
