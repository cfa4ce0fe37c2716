// The game's service worker: keeps every file of the game after the first visit, so that it starts
// with the network off, and serves them with the headers that let the game share memory between
// its threads (cross-origin isolation) on any host. scripts/web.sh fills in the version (a digest of
// the files) and the list of files; a new build is a new version, whose files replace the old ones.
'use strict';
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'hammerhouse-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return k.indexOf('hammerhouse-') === 0 && k !== CACHE;
    }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  var headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers: headers });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's options are in its address (index.html?demo): every address of the page is the page.
  var lookup = request.mode === 'navigate' ? caches.match('index.html', { cacheName: CACHE })
                                           : caches.match(request, { cacheName: CACHE, ignoreSearch: true });
  event.respondWith(lookup.then(function (hit) {
    if (hit) return isolated(hit);
    return fetch(request).then(isolated);
  }));
});
