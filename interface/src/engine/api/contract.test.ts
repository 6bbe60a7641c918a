// The typed contract and the engine must name the same methods with the same parameters: manifest.json is generated
// from the engine's method table (a CTest test keeps it current), and this test holds the contract to it.
import { describe, expect, it } from 'vitest';

import { createFakeEngine } from '../fakeEngine';
import { contractMethods, createEngineApi, subscribeTo } from './index';
import manifest from './manifest.json';
import type { ParamDescription } from './method';

interface ManifestMethod {
  method: string;
  params: ParamDescription[];
}

const engineMethods = (manifest as { methods: ManifestMethod[] }).methods;
const byName = (params: readonly ParamDescription[]) => [...params].sort((a, b) => a.name.localeCompare(b.name));

describe('the typed contract', () => {
  it('names exactly the methods the engine registers, each once', () => {
    const names = contractMethods().map((description) => description.method);
    expect(new Set(names).size).toBe(names.length);
    expect([...names].sort()).toEqual(engineMethods.map((description) => description.method).sort());
  });

  it('declares the same parameters as the engine: name, type, required and nullable', () => {
    const contract = new Map(contractMethods().map((description) => [description.method, description.params]));
    for (const engineMethod of engineMethods) {
      expect({ method: engineMethod.method, params: byName(contract.get(engineMethod.method) ?? []) }).toEqual({
        method: engineMethod.method,
        params: byName(engineMethod.params),
      });
    }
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
