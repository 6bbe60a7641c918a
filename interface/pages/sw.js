// The offline worker. It keeps copies of the interface's files in one cache so that the page still opens when the
// program that serves it cannot answer (it then says that the engine is unreachable), keeps the entry page fresh
// when it can, and stays out of the way of everything that is not a file of the interface: the engine's bridge
// calls and event stream, the sign-in callback, the cloud backend, and any request that carries the access token.
// The build writes its own identity into this file, so every new build installs a new worker, which drops the
// pages cached by the old one: a new build never shows an old page.
/* eslint-disable no-restricted-globals */
const BUILD = '__VARLUNE_BUILD__';
const CACHE_NAME = 'varlune-v2';
const BRIDGE_PATHS = __VARLUNE_BRIDGE_PATHS__;
const STATIC_ASSETS = [
  '/fonts/JetBrainsMono-Regular.ttf',
  '/fonts/JetBrainsMono-Bold.ttf',
  '/fonts/JetBrainsMono-Italic.ttf',
  '/fonts/JetBrainsMono-BoldItalic.ttf',
];
const NAVIGATION_LIMIT_MS = 2000;
const OFFLINE_PAGE =
  '<!doctype html><html><head><meta charset="utf-8"><title>Offline</title></head>' +
  '<body><h1>Offline</h1><p>Please check your internet connection and reload.</p></body></html>';

const isHtml = (url) => url.pathname.endsWith('/') || url.pathname.endsWith('.html');

function carriesToken(request, url) {
  return url.searchParams.has('token') || url.hash.includes('token=') || request.headers.has('Authorization');
}

/** Requests the worker never answers or stores: the web view does them itself. */
function leftAlone(request, url) {
  if (request.method !== 'GET') return true;
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return true;
  if (url.pathname.startsWith('/api/') || url.hostname.includes('supabase')) return true;
  if (url.origin !== self.location.origin) return true;
  if (BRIDGE_PATHS.some((path) => url.pathname.startsWith(path))) return true;
  if (url.pathname.startsWith('/auth/callback')) return true;
  if (request.headers.get('Accept')?.includes('text/event-stream')) return true;
  return carriesToken(request, url);
}

/** A copy goes into the cache in the background; the answer never waits for it. */
function keep(request, response) {
  const copy = response.clone();
  caches
    .open(CACHE_NAME)
    .then((cache) => cache.put(request, copy))
    .catch(() => undefined);
}

self.addEventListener('install', (event) => {
  console.log('[SW] Installing service worker...', BUILD);
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE_NAME);
      console.log('[SW] Caching static assets:', STATIC_ASSETS);
      await cache.addAll(STATIC_ASSETS);
      for (const request of await cache.keys()) {
        if (isHtml(new URL(request.url))) {
          console.log('[SW] Deleting stale HTML:', request.url);
          await cache.delete(request);
        }
      }
      await self.skipWaiting();
      console.log('[SW] Service worker installed');
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name !== CACHE_NAME) {
          console.log('[SW] Deleting old cache:', name);
          await caches.delete(name);
        }
      }
      await self.clients.claim();
      console.log('[SW] Service worker activated');
    })(),
  );
});

async function cacheFirstStatic(request) {
  const cached = await caches.match(request);
  if (cached) return cached;
  const response = await fetch(request);
  keep(request, response);
  return response;
}

async function cacheFirstAsset(request, url) {
  const cached = await caches.match(request);
  if (cached) return cached;
  try {
    console.log('[SW] Fetching asset:', url.pathname);
    const response = await fetch(request);
    if (response.status === 200 && response.type === 'basic') keep(request, response);
    return response;
  } catch (error) {
    console.log('[SW] Fetch failed, trying cache:', url.pathname, error);
    const fallback = await caches.match(request);
    if (fallback) return fallback;
    throw error;
  }
}

async function networkFirstPage(request) {
  const network = fetch(request).then((response) => {
    if (response.status === 200) keep(request, response);
    return response;
  });
  network.catch(() => undefined);
  const limit = new Promise((_, reject) => setTimeout(() => reject(new Error('timed out')), NAVIGATION_LIMIT_MS));
  try {
    return await Promise.race([network, limit]);
  } catch (error) {
    console.log('[SW] Navigation failed/timed out, trying cache:', request.url, String(error));
    const cached = (await caches.match(request, { ignoreSearch: true })) ?? (await caches.match('/'));
    if (cached) {
      console.log('[SW] Serving cached HTML:', request.url);
      return cached;
    }
    return new Response(OFFLINE_PAGE, { headers: { 'Content-Type': 'text/html' } });
  }
}

async function networkFirst(request, url) {
  try {
    const response = await fetch(request);
    if (response.status === 200) keep(request, response);
    return response;
  } catch (error) {
    console.log('[SW] Fetch failed, trying cache:', url.pathname);
    const cached = await caches.match(request);
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (leftAlone(request, url)) return;
  if (STATIC_ASSETS.some((path) => url.pathname.includes(path))) {
    event.respondWith(cacheFirstStatic(request));
  } else if (url.pathname.startsWith('/assets/')) {
    event.respondWith(cacheFirstAsset(request, url));
  } else if (request.mode === 'navigate') {
    event.respondWith(networkFirstPage(request));
  } else {
    event.respondWith(networkFirst(request, url));
  }
});
