// A service worker that makes the page cross-origin isolated on any static host: each
// response of this folder comes with Cross-Origin-Opener-Policy and -Embedder-Policy, as a
// host that sends them would serve it (isolate.js installs it).
self.addEventListener("install", () => self.skipWaiting())
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()))
self.addEventListener("fetch", (event) => {
    const request = event.request
    if (request.cache === "only-if-cached" && request.mode !== "same-origin") return
    event.respondWith(fetch(request).then((response) => {
        if (response.status === 0) return response
        const headers = new Headers(response.headers)
        headers.set("Cross-Origin-Opener-Policy", "same-origin")
        headers.set("Cross-Origin-Embedder-Policy", "require-corp")
        headers.set("Cross-Origin-Resource-Policy", "same-origin")
        return new Response(response.body, {status: response.status, statusText: response.statusText, headers})
    }))
})
