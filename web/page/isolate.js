// Cross-origin isolation for a host that does not send the headers the engine's threads need
// (GitHub Pages, python3 -m http.server, a plain nginx): isolate-worker.js, a service worker,
// adds them to every response of this folder, and the page loads once more through it. Where
// service workers are not offered (a page not on https or localhost), the page says why the
// engine cannot start.
if (!window.crossOriginIsolated && window.isSecureContext && "serviceWorker" in navigator) {
    const tried = "quorvanel-isolation-tried"
    if (!sessionStorage.getItem(tried)) {
        sessionStorage.setItem(tried, "1")
        // Settles only when the worker cannot be installed: the page then starts as it is.
        window.quorvanelIsolating = new Promise((goOn) => {
            navigator.serviceWorker.register("isolate-worker.js").then(
                () => navigator.serviceWorker.ready).then(() => window.location.reload(), goOn)
        })
    }
} else if (window.crossOriginIsolated) {
    sessionStorage.removeItem("quorvanel-isolation-tried")
}
