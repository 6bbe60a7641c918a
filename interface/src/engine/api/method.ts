// The building block of the typed bridge contract: one engine method, named as the engine registers it, with the
// parameters and the result type the contract declares (a runtime description the contract test compares with
// manifest.json) and the parameter and result types the interface codes against. The area files that use it are
// generated from engine/bridge/contract/ (`npm run contract`).
import type { BridgeParams, EngineBridge } from '../bridgeTypes';

export type ParamType = 'string' | 'integer' | 'number' | 'boolean' | 'object' | 'array' | 'any';

/** One declared parameter, in the manifest's form. */
export interface ParamDescription {
  name: string;
  type: ParamType;
  required: boolean;
  nullable: boolean;
}

/** One method: its full name, declared parameters and result type. `Params`/`Result` exist only for the compiler. */
export interface MethodDescription<Params = unknown, Result = unknown> {
  readonly method: string;
  readonly params: readonly ParamDescription[];
  /** The result's type as the contract writes it. */
  readonly result: string;
  /** Phantom members carrying the types; never set. */
  readonly __params?: Params;
  readonly __result?: Result;
}

export type NoParams = Record<never, never>;

export function defineMethod<Params, Result>(
  method: string,
  params: readonly ParamDescription[],
  result: string,
): MethodDescription<Params, Result> {
  return { method, params, result };
}

interface ParamOptions {
  optional?: boolean;
  nullable?: boolean;
}

/** A declared parameter: required and not nullable unless told. */
export function param(name: string, type: ParamType, options: ParamOptions = {}): ParamDescription {
  return { name, type, required: !options.optional, nullable: Boolean(options.nullable) };
}

/** The function a method becomes once bound to a bridge: params may be left out when the method takes none. */
export type BoundMethod<M> =
  M extends MethodDescription<infer Params, infer Result>
    ? [keyof Params] extends [never]
      ? (params?: Params) => Promise<Result>
      : (params: Params) => Promise<Result>
    : never;

export type BoundArea<Area extends Record<string, MethodDescription<any, any>>> = {
  [Name in keyof Area]: BoundMethod<Area[Name]>;
};

/** Binds an area's methods to a bridge: each becomes a thin typed call. */
export function bindArea<Area extends Record<string, MethodDescription<any, any>>>(
  bridge: EngineBridge,
  area: Area,
): BoundArea<Area> {
  const bound: Record<string, (params?: unknown) => Promise<unknown>> = {};
  for (const [name, description] of Object.entries(area)) {
    bound[name] = (params?: unknown) => bridge.call(description.method, (params ?? {}) as BridgeParams);
  }
  return bound as BoundArea<Area>;
}
