// The one client of the engine bridge. It picks the transport it finds:
// - desktop: the window's web view offers the script message handler with reply; a call is posted as JSON text and
//   the promise resolves with the answer's text. Events arrive by the host evaluating a call of the page's event
//   function (window[BRIDGE_EVENT_FUNCTION]).
// - http: `varlune-cli serve` hands the page a per-launch token in the address's fragment; calls are POSTed with it
//   and events come as server-sent events.
// - none: a page served without an engine (a plain static server); every call fails with "no_engine".
import { CONFIG } from '../config/configuration';
import { BridgeError, type BridgeAnswer, type BridgeParams, type EngineBridge, type EventListener } from './bridgeTypes';
import { shareServeToken, takeServeToken } from './serveToken';

export { takeServeToken } from './serveToken';

interface ScriptMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

type BridgeWindow = Window & {
  webkit?: { messageHandlers?: Record<string, ScriptMessageHandler | undefined> };
} & Record<string, unknown>;

/** Routes pushed events to their listeners. */
class EventRouter {
  private readonly listeners = new Map<string, Set<EventListener>>();

  subscribe(event: string, listener: EventListener): () => void {
    let set = this.listeners.get(event);
    if (set === undefined) {
      set = new Set();
      this.listeners.set(event, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
    };
  }

  deliver(message: unknown): void {
    if (typeof message !== 'object' || message === null) return;
    const { event, data } = message as { event?: unknown; data?: unknown };
    if (typeof event !== 'string') return;
    for (const listener of [...(this.listeners.get(event) ?? [])]) {
      try {
        listener(data);
      } catch (error) {
        console.error('[Bridge] An event listener failed:', error);
      }
    }
  }
}

function settle<T>(answer: BridgeAnswer): T {
  if (answer.error !== undefined) {
    throw new BridgeError(answer.error.code, answer.error.message);
  }
  return answer.result as T;
}

function parseAnswer(text: unknown): BridgeAnswer {
  if (typeof text !== 'string') throw new BridgeError('transport', 'the engine answered with something other than text');
  try {
    return JSON.parse(text) as BridgeAnswer;
  } catch {
    throw new BridgeError('transport', 'the engine answered with text that is not JSON');
  }
}

let nextId = 1;

// While the page goes away (pagehide), calls are sent with keepalive so the browser finishes them after the page is
// gone. Browsers refuse keepalive bodies above 64 KiB; a larger call goes out as a plain request (best effort).
const KEEPALIVE_BODY_LIMIT = 60 * 1024;
let keepaliveWanted = false;

/** Sends the following HTTP calls with keepalive (true while the page is being hidden or unloaded). */
export function setBridgeKeepalive(on: boolean): void {
  keepaliveWanted = on;
}

function request(method: string, params: BridgeParams | undefined): { id: number; text: string } {
  const id = nextId++;
  return { id, text: JSON.stringify({ id, method, params: params ?? {} }) };
}

export function createDesktopBridge(handler: ScriptMessageHandler, target: BridgeWindow): EngineBridge {
  const router = new EventRouter();
  target[CONFIG.BRIDGE_EVENT_FUNCTION] = (message: unknown) => router.deliver(message);
  return {
    transport: 'desktop',
    async call<T>(method: string, params?: BridgeParams): Promise<T> {
      const { text } = request(method, params);
      return settle<T>(parseAnswer(await handler.postMessage(text)));
    },
    subscribe: (event, listener) => router.subscribe(event, listener),
  };
}

export function createHttpBridge(
  origin: string,
  token: string,
  fetchImpl: typeof fetch = fetch,
  openEvents: (url: string) => EventSource = (url) => new EventSource(url),
): EngineBridge {
  const router = new EventRouter();
  let stream: EventSource | null = null;
  const ensureStream = () => {
    if (stream !== null) return;
    stream = openEvents(`${origin}${CONFIG.BRIDGE_EVENTS_PATH}?token=${encodeURIComponent(token)}`);
    stream.onmessage = (message: MessageEvent<string>) => {
      try {
        router.deliver(JSON.parse(message.data));
      } catch {
        console.error('[Bridge] An event was not JSON');
      }
    };
  };
  return {
    transport: 'http',
    async call<T>(method: string, params?: BridgeParams): Promise<T> {
      const { text } = request(method, params);
      const response = await fetchImpl(`${origin}${CONFIG.BRIDGE_CALL_PATH}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: text,
        keepalive: keepaliveWanted && new TextEncoder().encode(text).byteLength <= KEEPALIVE_BODY_LIMIT,
      });
      if (!response.ok) {
        throw new BridgeError('refused', `the engine refused the call (HTTP ${response.status})`);
      }
      return settle<T>(parseAnswer(await response.text()));
    },
    subscribe(event, listener) {
      ensureStream();
      return router.subscribe(event, listener);
    },
  };
}

function createMissingBridge(): EngineBridge {
  return {
    transport: 'none',
    call: (method) => Promise.reject(new BridgeError('no_engine', `no engine is connected to answer ${method}`)),
    subscribe: () => () => undefined,
  };
}

/** The bridge for this page: the desktop view's handler when present, else serve mode, else none. */
export function connectEngine(target: Window = window): EngineBridge {
  const bridgeWindow = target as BridgeWindow;
  const handler = bridgeWindow.webkit?.messageHandlers?.[CONFIG.BRIDGE_MESSAGE_HANDLER];
  if (handler !== undefined) return createDesktopBridge(handler, bridgeWindow);
  const token = takeServeToken(target);
  if (token !== null) {
    shareServeToken(token);
    return createHttpBridge(target.location.origin, token);
  }
  return createMissingBridge();
}

/** True inside the desktop window: the shell's script bridge object is in the page. */
export function isDesktopShell(target: Window = window): boolean {
  return (target as BridgeWindow).webkit?.messageHandlers?.[CONFIG.BRIDGE_MESSAGE_HANDLER] !== undefined;
}

let shared: EngineBridge | null = null;

/** The page's one bridge, connected on first use. */
export function engine(): EngineBridge {
  shared ??= connectEngine();
  return shared;
}
