// The engine as the workspace's stores reach it: the typed contract over the page's one bridge. Tests hand in a fake
// bridge instead.
import { engine } from '../engine/engineBridge';
import type { EngineBridge } from '../engine/bridgeTypes';
import { createEngineApi, type EngineApi } from '../engine/api';

let bridge: EngineBridge | null = null;
let api: EngineApi | null = null;

export function workspaceBridge(): EngineBridge {
  bridge ??= engine();
  return bridge;
}

export function workspaceApi(): EngineApi {
  api ??= createEngineApi(workspaceBridge());
  return api;
}

/** Points the workspace's stores at another bridge (unit tests). */
export function setWorkspaceBridge(next: EngineBridge): void {
  bridge = next;
  api = createEngineApi(next);
}
