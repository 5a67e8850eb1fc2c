// Quorvanel in a browser: startEngine() starts the engine in a Web Worker and returns it.
// The program's files are named by URLs relative to this module, the form bundlers follow
// (they copy the files and hand the worker their new names).
const scriptUrl = new URL("./quorvanel-web.js", import.meta.url).href
const files = {
    "quorvanel-web.wasm": new URL("./quorvanel-web.wasm", import.meta.url).href,
    "quorvanel-web.worker.js": new URL("./quorvanel-web.worker.js", import.meta.url).href
}

// The engine's worker: each message posted is one or more lines of input, each line the
// engine sends comes back as a message, and an error event says why it cannot start. args
// are the engine's options: by default "-a", the mode for any front end (see the README).
export function startEngine({args = ["-a"]} = {}) {
    const setup = encodeURIComponent(JSON.stringify({files, args}))
    return new Worker(`${scriptUrl}#${setup}`)
}
