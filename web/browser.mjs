// What the browser tests share: the page's build (QUORVANEL_WEB_OUT, build/web by default,
// as scripts/build-web writes it), headless Chromium from Debian, and the rules module under
// node to check the engine's moves with.
import {readFileSync} from "node:fs"
import {createRequire} from "node:module"
import {resolve} from "node:path"
import {chromium} from "playwright-core"

export const webOut = resolve(process.env.QUORVANEL_WEB_OUT || new URL("../build/web", import.meta.url).pathname)

// The flags Chromium needs on a machine without a network: no background connections.
const CHROMIUM_FLAGS = [
    "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"
]

export function launchChromium() {
    return chromium.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args: CHROMIUM_FLAGS
    })
}

// The rules after a game's moves from the start, or from fen, as the page gets them. The module is handed its code:
// emscripten 3.1.6's loader would fetch it with node's fetch, which cannot read files.
export async function loadRules() {
    const QuorvanelRules = createRequire(import.meta.url)(`${webOut}/site/quorvanel-rules.js`)
    const module = await QuorvanelRules({wasmBinary: readFileSync(`${webOut}/site/quorvanel-rules.wasm`)})
    const codes = {normal: 1, knightmate: 2}
    return (variant, moves, fen = "") => JSON.parse(module.ccall(
        "web_rules_position", "string", ["number", "string", "string"], [codes[variant], fen, moves.join(" ")]))
}
