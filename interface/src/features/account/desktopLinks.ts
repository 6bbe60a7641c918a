// Email links into the desktop program. A later start of the program with a link ("varlune://app/auth/callback...")
// hands it to the window already open, whose shell passes the link's page address to the page as "desktop.link".
// The page saves what is pending, as before the window closes, then opens that page (the account's callback page,
// which finishes the sign-up or the password reset and comes back to the workspace).
import { CONFIG } from '../../config/configuration';
import type { EngineBridge } from '../../engine/bridgeTypes';

/** The callback page's address in the event, or null for anything else (the page goes nowhere else). */
export function desktopLinkTarget(data: unknown): string | null {
  if (typeof data !== 'object' || data === null) return null;
  const target = (data as { target?: unknown }).target;
  if (typeof target !== 'string' || !target.startsWith(CONFIG.AUTH_CALLBACK_PATH)) return null;
  const rest = target.slice(CONFIG.AUTH_CALLBACK_PATH.length);
  return rest === '' || rest.startsWith('?') || rest.startsWith('#') ? target : null;
}

export function followDesktopLinks(bridge: EngineBridge, target: Window = window): () => void {
  return bridge.subscribe('desktop.link', (data) => {
    const page = desktopLinkTarget(data);
    if (page === null) {
      console.warn('[Auth] Ignored a link the page does not open');
      return;
    }
    void (target.varluneBeforeClose?.() ?? Promise.resolve())
      .catch((error: unknown) => console.error('[Auth] Saving before opening the link failed:', error))
      .finally(() => target.location.assign(page));
  });
}
