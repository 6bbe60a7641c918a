// Generated from engine/bridge/contract/engine.json by `npm run contract`: edit that file, not this one.
// `engine.*` and `config.*`: facts about the running engine and the configuration table it was built with.
import { defineMethod, type NoParams } from './method';

export interface EngineVersion {
  name: string;
  version: string;
  identifier: string;
}

export const engineMethods = {
  version: defineMethod<NoParams, EngineVersion>('engine.version', [], 'EngineVersion'),
};

export const configMethods = {
  /** The configuration table (engine/config/configuration.json) as the engine was built with it. */
  table: defineMethod<NoParams, Record<string, unknown>>('config.table', [], 'Record<string, unknown>'),
};
