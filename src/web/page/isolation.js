// The page's service worker, for hosts that send no headers of their own:
// it hands the page's files over as the host serves them, with the two
// headers that make the page cross-origin isolated (page.js needs that for
// its SharedArrayBuffer), and the WebAssembly with its proper type. Nothing
// is cached and nothing from another origin is touched.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // A redirect or an opaque answer passes as it is.
    if (response.status === 0 || response.type === 'opaqueredirect') return response;
    const headers = new Headers(response.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    if (new URL(request.url).pathname.endsWith('.wasm'))
      headers.set('Content-Type', 'application/wasm');
    return new Response(response.body, {
      status: response.status, statusText: response.statusText, headers,
    });
  }));
});
