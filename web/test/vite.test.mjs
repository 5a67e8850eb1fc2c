// The package under a bundler, as a web developer uses it: Vite (from npm) builds a page of
// two lines that starts the engine from "quorvanel", and the built page, served with the
// isolation headers, gets a move from the engine in Chromium: the bundle holds the engine's
// files under Vite's own names and the worker finds them.
import assert from "node:assert/strict"
import {execFileSync} from "node:child_process"
import {existsSync, mkdirSync, mkdtempSync, readdirSync, renameSync, writeFileSync} from "node:fs"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {test} from "node:test"
import {serve} from "../serve.mjs"
import {launchChromium, webOut} from "../browser.mjs"

const MAIN = `import {startEngine} from "quorvanel"
Object.assign(startEngine(), {onmessage: (event) => document.body.append(\`\${event.data}\\n\`)}).postMessage("xboard\\nprotover 2\\nnew\\nusermove e2e4")
`

test("a two-line page bundled by Vite gets a move from the engine", async (t) => {
    if (!existsSync(new URL("../node_modules/vite", import.meta.url))) {
        t.skip("vite is not installed in web/node_modules (npm ci installs it)")
        return
    }
    const {build} = await import("vite")
    const root = mkdtempSync(join(tmpdir(), "quorvanel-vite-"))
    const tarball = readdirSync(webOut).find((name) => /^quorvanel-.*\.tgz$/.test(name))
    execFileSync("tar", ["-xzf", join(webOut, tarball), "-C", root])
    mkdirSync(join(root, "node_modules"))
    renameSync(join(root, "package"), join(root, "node_modules/quorvanel"))
    writeFileSync(join(root, "index.html"), '<!DOCTYPE html><title>vite</title><script type="module" src="./main.js"></script>')
    writeFileSync(join(root, "main.js"), MAIN)
    await build({root, logLevel: "silent", configFile: false})
    const assets = readdirSync(join(root, "dist/assets"))
    assert.ok(assets.some((name) => name.endsWith(".wasm")), assets.join(" "))

    const server = await serve(join(root, "dist"), 0)
    const browser = await launchChromium()
    try {
        const page = await browser.newPage()
        const errors = []
        page.on("pageerror", (error) => errors.push(error.message))
        await page.goto(`http://localhost:${server.address().port}/`)
        await page.waitForFunction(() => /^move [a-h][1-8][a-h][1-8]$/m.test(document.body.textContent), null, {timeout: 60000})
        assert.deepEqual(errors, [])
    } finally {
        await browser.close()
        server.close()
    }
})
