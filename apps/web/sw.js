// Shoreline's service worker: keeps this version's game files so that the game starts offline after one
// visit. The build writes the version and the file list in (apps/web/package.mjs).
//
// The game's files are fetched under versioned names (shoreline.wasm?v=VERSION): those never change, so
// they come from the cache when it has them. The page, its file list, the manifest and the icons come from
// the network first, so that a new version is taken on the next start, and from the cache when offline.
// A new version's worker caches its files, takes over at once and drops the older versions' caches.
'use strict';
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'shoreline-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('shoreline-') && n !== cacheName)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (url.searchParams.has('v')) {
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
    return;
  }
  const key = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(
    fetch(request).catch(() => caches.match(key, { ignoreSearch: true })
      .then((hit) => hit || Promise.reject(new Error('offline, and ' + url.pathname + ' is not kept')))));
});
