import { afterEach, describe, expect, it, vi } from 'vitest';
import { CONFIG } from '../config/configuration';
import { BridgeError } from './bridgeTypes';
import { connectEngine, createDesktopBridge, createHttpBridge, isDesktopShell, takeServeToken } from './engineBridge';
import { engineHandshake } from './engineHandshake';
import { createFakeEngine } from './fakeEngine';

const TOKEN = 'ab'.repeat(32);

/** A handler that answers like the desktop host: JSON text, later. */
function desktopHandler(answer: (request: { id: number; method: string; params: unknown }) => unknown) {
  const posted: string[] = [];
  return {
    posted,
    postMessage: async (text: string) => {
      posted.push(text);
      const request = JSON.parse(text);
      await new Promise((resolve) => setTimeout(resolve, 1));
      return JSON.stringify({ id: request.id, ...(answer(request) as object) });
    },
  };
}

afterEach(() => {
  window.sessionStorage.clear();
  window.history.replaceState(null, '', '/');
});

describe('desktop transport', () => {
  it('posts each call as JSON text and settles it with the answer', async () => {
    const handler = desktopHandler((request) =>
      request.method === 'engine.version'
        ? { result: { version: '1.0.9' } }
        : { error: { code: 'unknown_method', message: `unknown method '${request.method}'` } },
    );
    const bridge = createDesktopBridge(handler, {} as never);
    await expect(bridge.call('engine.version')).resolves.toEqual({ version: '1.0.9' });
    const failure = await bridge.call('records.nothing', { id: 'p-1' }).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BridgeError);
    expect((failure as BridgeError).code).toBe('unknown_method');
    const [first, second] = handler.posted.map((text) => JSON.parse(text));
    expect(first).toMatchObject({ method: 'engine.version', params: {} });
    expect(second).toMatchObject({ method: 'records.nothing', params: { id: 'p-1' } });
    expect(second.id).not.toBe(first.id);
  });

  it('delivers events the host evaluates in the page to their listeners only', () => {
    const target: Record<string, unknown> = {};
    const bridge = createDesktopBridge(desktopHandler(() => ({})), target as never);
    const seen: unknown[] = [];
    const stop = bridge.subscribe('sync.status', (data) => seen.push(data));
    bridge.subscribe('other', () => seen.push('wrong'));
    const deliver = target[CONFIG.BRIDGE_EVENT_FUNCTION] as (message: unknown) => void;
    deliver({ event: 'sync.status', data: { state: 'idle' } });
    deliver('not an event');
    stop();
    deliver({ event: 'sync.status', data: { state: 'busy' } });
    expect(seen).toEqual([{ state: 'idle' }]);
  });

  it('is detected by the handler object in the page', () => {
    const target = { webkit: { messageHandlers: { [CONFIG.BRIDGE_MESSAGE_HANDLER]: desktopHandler(() => ({})) } } };
    expect(isDesktopShell(target as never)).toBe(true);
    expect(connectEngine(target as never).transport).toBe('desktop');
    expect(isDesktopShell(window)).toBe(false);
  });
});

describe('http transport', () => {
  it('posts calls with the token and reports refusals', async () => {
    const fetchImpl = vi.fn(async (_url: string, init: RequestInit) => {
      const request = JSON.parse(String(init.body));
      if (request.method === 'engine.version') {
        return new Response(JSON.stringify({ id: request.id, result: { version: '1.0.9' } }), { status: 200 });
      }
      return new Response('{"error":{"code":"refused","message":"no"}}', { status: 401 });
    });
    const bridge = createHttpBridge('http://127.0.0.1:9', TOKEN, fetchImpl as unknown as typeof fetch);
    await expect(bridge.call('engine.version')).resolves.toEqual({ version: '1.0.9' });
    const [url, init] = fetchImpl.mock.calls[0]!;
    expect(url).toBe(`http://127.0.0.1:9${CONFIG.BRIDGE_CALL_PATH}`);
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>).Authorization).toBe(`Bearer ${TOKEN}`);
    await expect(bridge.call('config.table')).rejects.toMatchObject({ code: 'refused' });
  });

  it('opens one event stream with the token on the first subscription', () => {
    const opened: { url: string; stream: { onmessage: ((message: MessageEvent<string>) => void) | null } }[] = [];
    const bridge = createHttpBridge('http://127.0.0.1:9', TOKEN, fetch, (url) => {
      const stream = { onmessage: null };
      opened.push({ url, stream });
      return stream as unknown as EventSource;
    });
    const seen: unknown[] = [];
    bridge.subscribe('sync.status', (data) => seen.push(data));
    bridge.subscribe('queue.count', (data) => seen.push(data));
    expect(opened).toHaveLength(1);
    expect(opened[0]!.url).toBe(`http://127.0.0.1:9${CONFIG.BRIDGE_EVENTS_PATH}?token=${TOKEN}`);
    opened[0]!.stream.onmessage!({ data: '{"event":"queue.count","data":3}' } as MessageEvent<string>);
    expect(seen).toEqual([3]);
  });

  it('takes the token from the fragment, keeps it for reloads and clears it from the address', () => {
    window.history.replaceState(null, '', `/scripts?x=1#token=${TOKEN}`);
    expect(takeServeToken(window)).toBe(TOKEN);
    expect(window.location.hash).toBe('');
    expect(window.location.search).toBe('?x=1');
    expect(takeServeToken(window)).toBe(TOKEN);
    expect(connectEngine(window).transport).toBe('http');
  });

  it('has no engine without a handler or a token', async () => {
    const bridge = connectEngine(window);
    expect(bridge.transport).toBe('none');
    await expect(bridge.call('engine.version')).rejects.toMatchObject({ code: 'no_engine' });
  });
});

describe('handshake', () => {
  it('marks the page with the engine version when the configuration tables agree', async () => {
    const fake = createFakeEngine({
      'engine.version': () => ({ name: 'Varlune', version: '1.0.9', identifier: 'com.peltrove.varlune' }),
      'config.table': () => CONFIG,
    });
    const root = document.createElement('html');
    const result = await engineHandshake(fake, root);
    expect(result.sameConfiguration).toBe(true);
    expect(root.dataset.engineVersion).toBe('1.0.9');
    expect(root.dataset.engine).toBe('fake');
    expect(fake.calls.map((call) => call.method).sort()).toEqual(['config.table', 'engine.version']);
  });

  it('notices another configuration table and an engine that does not answer', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const other = createFakeEngine({
      'engine.version': () => ({ name: 'Varlune', version: '1.0.9', identifier: 'x' }),
      'config.table': () => ({ ...CONFIG, SAVE_DEBOUNCE_TIME: 1 }),
    });
    expect((await engineHandshake(other, document.createElement('html'))).sameConfiguration).toBe(false);
    expect(warn).toHaveBeenCalled();
    const silent = createFakeEngine({});
    const root = document.createElement('html');
    expect((await engineHandshake(silent, root)).version).toBeNull();
    expect(root.dataset.engine).toBe('unreachable');
    warn.mockRestore();
    error.mockRestore();
  });
});
