// Quorvanel under node: startEngine() starts the engine in a worker thread and returns an
// object that behaves as a browser's Worker does: postMessage, onmessage and onerror (or
// addEventListener), terminate. The engine's "quit" ends the thread ("exit" event).
"use strict"
const {Worker} = require("node:worker_threads")
const {join} = require("node:path")

function withFields(event, fields) {
    return Object.assign(event, fields)
}

class Engine extends EventTarget {
    constructor(args) {
        super()
        this.onmessage = null
        this.onerror = null
        this.worker = new Worker(join(__dirname, "quorvanel-web.js"), {workerData: {quorvanelArgs: args}})
        this.worker.on("message", (data) => this.emit(new MessageEvent("message", {data})))
        this.worker.on("error", (error) =>
            this.emit(withFields(new Event("error"), {error, message: error.message})))
        this.worker.on("exit", (code) => this.emit(withFields(new Event("exit"), {code})))
    }

    emit(event) {
        const handler = this[`on${event.type}`]
        if (typeof handler === "function") handler.call(this, event)
        this.dispatchEvent(event)
    }

    postMessage(text) {
        this.worker.postMessage(String(text))
    }

    terminate() {
        return this.worker.terminate()
    }

    // Lets node end while the engine waits for input (as for a timer's unref).
    unref() {
        this.worker.unref()
    }
}

// args are the engine's options: by default "-a", the mode for any front end.
function startEngine({args = ["-a"]} = {}) {
    return new Engine(args)
}

exports.startEngine = startEngine
