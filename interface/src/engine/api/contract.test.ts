// The typed contract and the engine must name the same methods with the same parameters and results, and the same
// events: the area files are generated from engine/bridge/contract/, manifest.json is printed from the engine's
// method table (a CTest test keeps it current), and this test holds the generated files to both.
import { describe, expect, it } from 'vitest';

import { staleFiles } from '../../../tools/bridgeContract.mjs';
import { createFakeEngine } from '../fakeEngine';
import { engineEventData } from './events';
import { contractMethods, createEngineApi, subscribeTo } from './index';
import manifest from './manifest.json';
import type { ParamDescription } from './method';

interface ManifestMethod {
  method: string;
  params: ParamDescription[];
  result: string;
}

const engineManifest = manifest as { methods: ManifestMethod[]; events: Array<{ event: string; data: string }> };
const engineMethods = engineManifest.methods;
const byName = (params: readonly ParamDescription[]) => [...params].sort((a, b) => a.name.localeCompare(b.name));

describe('the typed contract', () => {
  it('names exactly the methods the engine registers, each once', () => {
    const names = contractMethods().map((description) => description.method);
    expect(new Set(names).size).toBe(names.length);
    expect([...names].sort()).toEqual(engineMethods.map((description) => description.method).sort());
  });

  it('declares the same parameters (name, type, required, nullable) and result type as the engine', () => {
    const contract = new Map(contractMethods().map((description) => [description.method, description]));
    for (const engineMethod of engineMethods) {
      const described = contract.get(engineMethod.method);
      expect({
        method: engineMethod.method,
        params: byName(described?.params ?? []),
        result: described?.result,
      }).toEqual({ method: engineMethod.method, params: byName(engineMethod.params), result: engineMethod.result });
    }
  });

  it('listens to exactly the events the engine sends, with the same data types', () => {
    const engineEvents = Object.fromEntries(engineManifest.events.map(({ event, data }) => [event, data]));
    expect(engineEventData).toEqual(engineEvents);
  });

  it('is what the engine\'s contract files generate (npm run contract rewrites it)', () => {
    expect(staleFiles()).toEqual([]);
  });

  it('turns each typed call into one bridge call with the method name and the params as given', async () => {
    const bridge = createFakeEngine({
      'identity.anonymousUserId': () => ({ userId: 'user-1b9d6bcd-bbf' }),
      'scripts.saveContent': (params) => ({ scriptId: params.scriptId, savedAt: 5 }),
    });
    const api = createEngineApi(bridge);
    expect(await api.identity.anonymousUserId()).toEqual({ userId: 'user-1b9d6bcd-bbf' });
    expect(await api.scripts.saveContent({ scriptId: 's1', content: '{}' })).toMatchObject({ scriptId: 's1' });
    expect(bridge.calls).toEqual([
      { method: 'identity.anonymousUserId', params: {} },
      { method: 'scripts.saveContent', params: { scriptId: 's1', content: '{}' } },
    ]);
  });

  it('delivers typed events to their listeners until they stop listening', () => {
    const bridge = createFakeEngine();
    const seen: string[] = [];
    const stop = subscribeTo(bridge, 'scripts.saved', (saved) => seen.push(saved.scriptId));
    bridge.emit('scripts.saved', { scriptId: 's1' });
    stop();
    bridge.emit('scripts.saved', { scriptId: 's2' });
    expect(seen).toEqual(['s1']);
  });
});
