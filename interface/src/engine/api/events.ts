// The events the engine pushes to the interface, by name, with their data; `subscribeTo` is the typed form of
// EngineBridge.subscribe.
import type { EngineBridge } from '../bridgeTypes';
import type { ScriptSaved } from './scripts';
import type { VersionsChanged } from './versions';

export interface EngineEvents {
  /** A content save is durable: the same data as the answer of scripts.saveContent. */
  'scripts.saved': ScriptSaved;
  /** A script's version list changed (a snapshot, an automatic version, thinning, a restore, rename, delete). */
  'versions.changed': VersionsChanged;
}

export type EngineEventName = keyof EngineEvents;

/** The names the interface listens to, for checks that every typed event is one the engine knows. */
export const engineEventNames: readonly EngineEventName[] = ['scripts.saved', 'versions.changed'];

export function subscribeTo<Name extends EngineEventName>(
  bridge: EngineBridge,
  event: Name,
  listener: (data: EngineEvents[Name]) => void,
): () => void {
  return bridge.subscribe(event, (data) => listener(data as EngineEvents[Name]));
}
