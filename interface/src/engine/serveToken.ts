// The token `varlune-cli serve` hands its page. It arrives in the address's fragment of the tab the server opened
// and is kept for that tab only (sessionStorage). Another tab of the same server (an email link that opens the
// account's callback page, a link opened in a new tab) has no token of its own: it asks the open tabs for theirs over
// a BroadcastChannel, which only pages of the same origin (the same server) can hear.

const TOKEN_KEY = 'varlune_bridge_token';
const CHANNEL_NAME = 'varlune-serve-token';

interface TokenMessage {
  kind: 'request' | 'token';
  token?: string;
}

/**
 * Takes the serve token from the address's fragment ("#token=..."), keeps it for this tab (reloads keep working)
 * and removes it from the address bar, so it is not copied along with the address.
 */
export function takeServeToken(target: Window): string | null {
  const match = /(?:^#|&)token=([0-9a-f]+)/.exec(target.location.hash);
  if (match?.[1] !== undefined) {
    target.sessionStorage.setItem(TOKEN_KEY, match[1]);
    const rest = target.location.hash.replace(/(^#|&)token=[0-9a-f]+/, '$1').replace(/^#&?$/, '');
    target.history.replaceState(target.history.state, '', target.location.pathname + target.location.search + rest);
    return match[1];
  }
  return target.sessionStorage.getItem(TOKEN_KEY);
}

/** Answers other tabs of this server that ask for the token. Returns a function that stops answering. */
export function shareServeToken(token: string): () => void {
  if (typeof BroadcastChannel === 'undefined') return () => undefined;
  const channel = new BroadcastChannel(CHANNEL_NAME);
  channel.onmessage = (event: MessageEvent<TokenMessage>) => {
    if (event.data?.kind === 'request') channel.postMessage({ kind: 'token', token } satisfies TokenMessage);
  };
  return () => channel.close();
}

/**
 * For a tab without a token: asks the other open tabs of this server and keeps the first answer for this tab.
 * Resolves true when the tab has a token (its own or borrowed), false when no tab answered within the time.
 */
export function borrowServeToken(target: Window, timeoutMs: number): Promise<boolean> {
  if (takeServeToken(target) !== null) return Promise.resolve(true);
  if (typeof BroadcastChannel === 'undefined') return Promise.resolve(false);
  return new Promise((resolve) => {
    const channel = new BroadcastChannel(CHANNEL_NAME);
    const finish = (borrowed: boolean) => {
      clearTimeout(timer);
      channel.close();
      resolve(borrowed);
    };
    const timer = setTimeout(() => finish(false), timeoutMs);
    channel.onmessage = (event: MessageEvent<TokenMessage>) => {
      const token = event.data?.token;
      if (event.data?.kind !== 'token' || typeof token !== 'string' || !/^[0-9a-f]+$/.test(token)) return;
      target.sessionStorage.setItem(TOKEN_KEY, token);
      finish(true);
    };
    channel.postMessage({ kind: 'request' } satisfies TokenMessage);
  });
}
