// The service worker: keeps every file of the page for offline use, and adds
// the headers that make the page cross-origin isolated (the engine's input
// queue needs shared memory, which browsers give only to such pages) where
// the web server does not send them.
//
// The build fills in the version (a hash of all files) and the list of
// files with the SHA-256 of each. The files are taken from the browser's
// own cache when it has them as they are (the page has just loaded most of
// them), so that a first visit does not download everything twice.
const CACHE = 'tarvik-__VERSION__';
const FILES = __FILES__;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as the build made it: from the HTTP cache if its hash fits,
// else from the network.
async function fetchChecked(url, hash) {
  const cached = await fetch(url, { cache: 'force-cache' });
  if (cached.ok && hex(await crypto.subtle.digest('SHA-256', await cached.clone().arrayBuffer())) === hash) return cached;
  const fresh = await fetch(url, { cache: 'reload' });
  if (!fresh.ok) throw new Error(`${url}: ${fresh.status}`);
  return fresh;
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) =>
        Promise.all(
          FILES.map(([url, hash]) =>
            fetchChecked(url, hash).then((response) =>
              Promise.all([cache.put(url, response.clone()), url === './' ? cache.put('index.html', response) : null]),
            ),
          ),
        ),
      )
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tarvik-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// Same-origin requests come from the cache first (the page's files change
// only with a new version of this worker), then from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((cached) => cached || fetch(request))
      .then(isolated),
  );
});
