// Serves a folder on localhost with the headers that make a page cross-origin isolated, which
// the engine's threads (Web Workers sharing memory) need: node serve.mjs FOLDER [PORT].
// PORT 0 takes a free port; the address served is printed once listening. serve(folder,
// port, {isolated: false}) serves without those headers, as a plain static host does.
import {createServer} from "node:http"
import {readFile} from "node:fs/promises"
import {extname, join, normalize, resolve, sep} from "node:path"
import {pathToFileURL} from "node:url"

const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".svg": "image/svg+xml", ".wasm": "application/wasm",
    ".json": "application/json", ".png": "image/png"
}

export function serve(folder, port, {isolated = true} = {}) {
    const root = resolve(folder)
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname)
        const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path))
        if (!file.startsWith(root + sep)) {  // nothing outside the folder
            response.writeHead(403).end()
            return
        }
        try {
            const body = await readFile(file)
            const isolation = isolated
                ? {"Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp"} : {}
            response.writeHead(200, {"Content-Type": TYPES[extname(file)] || "application/octet-stream", ...isolation})
            response.end(body)
        } catch {
            response.writeHead(404).end()
        }
    })
    return new Promise((done) => server.listen(port, "127.0.0.1", () => done(server)))
}

if (import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
    const server = await serve(process.argv[2] || ".", Number(process.argv[3] || 8080))
    console.log(`Quorvanel's page: http://localhost:${server.address().port}/`)
}
