// The bridge between the interface and the engine, as the rest of the interface sees it: asynchronous calls by
// method name (`engine.version`, `records.save`, ...) and events pushed by the engine (sync status, records changed
// by a pull, progress of long work). One interface for both transports and for the fake used in unit tests.

export type BridgeParams = Record<string, unknown>;

export interface EngineEvent {
  event: string;
  data: unknown;
}

export type EventListener = (data: unknown) => void;

export interface EngineBridge {
  /** Calls one engine method; rejects with a BridgeError when the engine answers with an error. */
  call<T = unknown>(method: string, params?: BridgeParams): Promise<T>;
  /** Listens to one engine event; returns the function that stops listening. */
  subscribe(event: string, listener: EventListener): () => void;
  /** Which way the calls travel: "desktop" (the window's web view), "http" (varlune-cli serve), "fake" or "none". */
  readonly transport: BridgeTransportName;
}

export type BridgeTransportName = 'desktop' | 'http' | 'fake' | 'none';

/** An error answer of the engine: `code` is "unknown_method", "invalid_params", "failed", "internal", ... */
export class BridgeError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.name = 'BridgeError';
    this.code = code;
  }
}

/** The answer to one call as the engine writes it. */
export interface BridgeAnswer {
  id: unknown;
  result?: unknown;
  error?: { code: string; message: string };
}
