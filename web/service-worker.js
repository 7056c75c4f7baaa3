// Keeps the bundle for visits without network. Every file but the page is
// named by its contents, so a file once kept never goes stale: those come
// from the cache first. The page itself is asked of the network first, so a
// new bundle is what the next visit gets; the cache answers when there is no
// network. The page puts the game's files into this version's cache as it
// downloads them; a new version takes over what it still uses from the old.
'use strict';
const VERSION = '@VERSION@';
const CACHE = `pitapita-${VERSION}`;
const SHELL = @SHELL@;
const FILES = new Set(@FILES@.map((name) => new URL(name, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const name of SHELL) {
      const url = new URL(name, self.registration.scope).href;
      const kept = name === './' ? null : await caches.match(url);
      await cache.put(url, kept || await fetch(url, { cache: 'no-cache' }));
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const keep = await caches.open(CACHE);
    for (const name of await caches.keys()) {
      if (name === CACHE || !name.startsWith('pitapita-')) continue;
      // The old version's files that this one names as well stay, unfetched.
      const old = await caches.open(name);
      for (const request of await old.keys())
        if (FILES.has(request.url) && !(await keep.match(request))) await keep.put(request, await old.match(request));
      await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isPage(request) {
  return request.mode === 'navigate' || new URL(request.url).pathname.endsWith('/index.html');
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (isPage(request)) {
      try {
        const response = await fetch(request, { cache: 'no-cache' });
        if (response.ok) await cache.put(new URL('./', self.registration.scope).href, response.clone());
        return response;
      } catch (e) {
        const kept = await cache.match(new URL('./', self.registration.scope).href);
        if (kept) return kept;
        throw e;
      }
    }
    const kept = await cache.match(request);
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && FILES.has(request.url)) await cache.put(request, response.clone());
    return response;
  })());
});
