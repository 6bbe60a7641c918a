// Registers the offline worker (/sw.js) once the page has loaded, where the web view runs workers for the page's
// origin: a browser on `varlune-cli serve`. The desktop window is left out: it loads the interface from its own
// app:// scheme, which WebKitGTK does not give workers, and it answers every file from memory in the same process
// as the engine, so there is nothing to fall back to. The development server has no worker to register.
import { isDesktopShell } from '../engine/engineBridge';

export function registerOfflineWorker(target: Window = window): void {
  if (!import.meta.env.PROD || isDesktopShell(target)) return;
  if (!('serviceWorker' in target.navigator)) return;
  if (target.location.protocol !== 'http:' && target.location.protocol !== 'https:') return;
  const register = () => {
    target.navigator.serviceWorker.register('/sw.js').then(
      (registration) => console.log('[PWA] Service Worker registered with scope:', registration.scope),
      (error: unknown) => console.log('[PWA] Service Worker registration failed:', error),
    );
  };
  if (target.document.readyState === 'complete') register();
  else target.addEventListener('load', register, { once: true });
}
