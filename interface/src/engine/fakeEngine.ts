// A stand-in for the engine in unit tests: methods are plain functions, events are emitted by hand, and every call
// is recorded. It speaks the same EngineBridge interface as the real transports.
import { BridgeError, type BridgeParams, type EngineBridge, type EventListener } from './bridgeTypes';

export type FakeMethod = (params: BridgeParams) => unknown;

export interface FakeEngine extends EngineBridge {
  readonly calls: { method: string; params: BridgeParams }[];
  /** Registers or replaces a method. */
  handle(method: string, implementation: FakeMethod): void;
  /** Pushes an event to the subscribers, as the engine would. */
  emit(event: string, data: unknown): void;
}

export function createFakeEngine(methods: Record<string, FakeMethod> = {}): FakeEngine {
  const table = new Map(Object.entries(methods));
  const listeners = new Map<string, Set<EventListener>>();
  const calls: { method: string; params: BridgeParams }[] = [];
  return {
    transport: 'fake',
    calls,
    handle(method, implementation) {
      table.set(method, implementation);
    },
    async call<T>(method: string, params: BridgeParams = {}): Promise<T> {
      calls.push({ method, params });
      const implementation = table.get(method);
      if (implementation === undefined) throw new BridgeError('unknown_method', `unknown method '${method}'`);
      // Answers always come later, as they do from the real engine.
      await Promise.resolve();
      return (await implementation(params)) as T;
    },
    subscribe(event, listener) {
      let set = listeners.get(event);
      if (set === undefined) {
        set = new Set();
        listeners.set(event, set);
      }
      set.add(listener);
      return () => {
        set.delete(listener);
      };
    },
    emit(event, data) {
      for (const listener of [...(listeners.get(event) ?? [])]) listener(data);
    },
  };
}
