// The interface's shutdown: asynchronous handlers (flush the pending script edits, the title page, ...) that run
// when the page is about to go away. The desktop window calls window.varluneBeforeClose() before it closes and waits
// for the promise; the handlers run side by side and the whole shutdown is capped, so a hung handler never keeps
// the window open.
import { CONFIG } from '../../config/configuration';

export type ShutdownHandler = () => Promise<void> | void;

const handlers = new Set<ShutdownHandler>();
let shuttingDown = false;

export function registerShutdownHandler(handler: ShutdownHandler): void {
  handlers.add(handler);
}

export function unregisterShutdownHandler(handler: ShutdownHandler): void {
  handlers.delete(handler);
}

export function isInShutdown(): boolean {
  return shuttingDown;
}

export function clearHandlers(): void {
  handlers.clear();
}

export async function performGracefulShutdown(timeoutMs: number = CONFIG.SHUTDOWN_TIMEOUT_MS): Promise<void> {
  if (shuttingDown) {
    console.info('[Shutdown] Already shutting down, ignoring request');
    return;
  }
  shuttingDown = true;
  console.info('[Shutdown] Starting graceful shutdown...');
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const all = Promise.all(
      [...handlers].map(async (handler) => {
        try {
          await handler();
        } catch (error) {
          console.error('[Shutdown] Handler failed:', error);
        }
      }),
    );
    const cap = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, timeoutMs);
    });
    await Promise.race([all, cap]);
    console.info('[Shutdown] Graceful shutdown complete');
  } catch (error) {
    console.error('[Shutdown] Error during shutdown:', error);
  } finally {
    clearTimeout(timer);
    shuttingDown = false;
  }
}
