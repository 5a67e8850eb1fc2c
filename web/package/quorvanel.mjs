// Quorvanel in a browser: startEngine() starts the engine in a Web Worker and returns it.
// The program's files are named by URLs relative to this module, the form bundlers follow
// (they copy the files and hand the worker their new names).
const scriptUrl = new URL("./quorvanel-web.js", import.meta.url).href
const files = {
    "quorvanel-web.wasm": new URL("./quorvanel-web.wasm", import.meta.url).href,
    "quorvanel-web.worker.js": sameOrigin(new URL("./quorvanel-web.worker.js", import.meta.url).href)
}

// A bundler may inline a small file as a data: URL (Vite does so below 4 kB); a worker
// started from one has an origin of its own, which shares no memory with the page's. Its
// text is handed on as a blob: URL of the page's origin instead.
function sameOrigin(url) {
    if (!url.startsWith("data:")) return url
    const comma = url.indexOf(",")
    const body = url.slice(comma + 1)
    const text = url.slice(0, comma).endsWith(";base64") ? atob(body) : decodeURIComponent(body)
    return URL.createObjectURL(new Blob([text], {type: "text/javascript"}))
}

// The engine's worker: each message posted is one or more lines of input, each line the
// engine sends comes back as a message, and an error event says why it cannot start. args
// are the engine's options: by default "-a", the mode for any front end (see the README).
export function startEngine({args = ["-a"]} = {}) {
    const setup = encodeURIComponent(JSON.stringify({files, args}))
    return new Worker(`${scriptUrl}#${setup}`)
}
