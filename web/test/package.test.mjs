// The npm package as npm pack made it, unpacked into a node_modules folder: the README's lines
// run as they stand under node and in Chromium; "uci" first gets an answer and the engine
// goes on; the worker answers "ping" and "?" while it thinks; and on a page that is not
// cross-origin isolated the worker's error event says why it cannot start.
import assert from "node:assert/strict"
import {execFileSync, spawn} from "node:child_process"
import {mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, writeFileSync} from "node:fs"
import {createRequire} from "node:module"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {after, before, test} from "node:test"
import {serve} from "../serve.mjs"
import {launchChromium, webOut} from "../browser.mjs"

let root, browser, isolated, plain, page

// The README's code blocks: the browser's and node's five lines.
const readmeBlocks = () => [...readFileSync(join(root, "node_modules/quorvanel/README.md"), "utf8")
    .matchAll(/```js\n([\s\S]*?)```/g)].map((found) => found[1])

// The page that runs code as a web developer's would: "quorvanel" resolved by an import map.
const PAGE = `<!DOCTYPE html><title>package</title>
<script type="importmap">{"imports": {"quorvanel": "./node_modules/quorvanel/quorvanel.mjs"}}</script>`

before(async () => {
    const tarball = readdirSync(webOut).find((name) => /^quorvanel-.*\.tgz$/.test(name))
    assert.ok(tarball, `no package in ${webOut}`)
    root = mkdtempSync(join(tmpdir(), "quorvanel-package-"))
    execFileSync("tar", ["-xzf", join(webOut, tarball), "-C", root])
    mkdirSync(join(root, "node_modules"))
    renameSync(join(root, "package"), join(root, "node_modules/quorvanel"))
    writeFileSync(join(root, "index.html"), PAGE)
    isolated = await serve(root, 0)
    plain = await serve(root, 0, {isolated: false})
    browser = await launchChromium()
    page = await browser.newPage()
    await page.goto(`http://localhost:${isolated.address().port}/`)
})

after(async () => {
    await browser?.close()
    isolated?.close()
    plain?.close()
})

// Runs code in a module script of target; what it logs is collected in window.logged.
async function runInPage(target, code) {
    await target.evaluate(() => {
        window.logged = []
        console.log = (text) => window.logged.push(String(text))
    })
    await target.addScriptTag({type: "module", content: code})
}

test("the README's node lines play a move under node, the package found by require", async () => {
    const nodeLines = readmeBlocks()[1]
    writeFileSync(join(root, "readme-node.cjs"), nodeLines)
    const child = spawn(process.execPath, ["readme-node.cjs"], {cwd: root})
    let output = ""
    const moved = await new Promise((done) => {
        child.stdout.on("data", (chunk) => {
            output += chunk
            if (/^move [a-h][1-8][a-h][1-8]$/m.test(output)) done(true)
        })
        child.on("exit", () => done(false))
    })
    child.kill()
    assert.ok(moved, output)
    assert.match(output, /^feature done=1$/m)
})

test("the README's browser lines play a move in Chromium", async () => {
    await runInPage(page, readmeBlocks()[0])
    const move = await page.waitForFunction(
        () => window.logged.find((line) => /^move [a-h][1-8][a-h][1-8]$/.test(line)), null, {timeout: 60000})
    assert.match(await move.jsonValue(), /^move /)
})

// The lines that come back after "uci" first: UCI's "uciok" where the engine speaks it, else
// the refusal of an unknown command; either way the engine then takes xboard's handshake.
const UCI_ANSWER = /^(uciok|Error \(unknown command\): uci)$/

test("under node, uci first is answered and the engine goes on, as an ES module import", async () => {
    const {startEngine} = await import(join(root, "node_modules/quorvanel/quorvanel-node.mjs"))
    const engine = startEngine()
    const lines = []
    const pong = new Promise((done) => {
        engine.onmessage = (event) => {
            lines.push(event.data)
            if (event.data === "pong 7") done()
        }
    })
    const ended = new Promise((done) => engine.addEventListener("exit", (event) => done(event.code)))
    engine.postMessage("uci")
    engine.postMessage("xboard\nprotover 2\nping 7")
    await pong
    assert.ok(lines.some((line) => UCI_ANSWER.test(line)), lines.join("\n"))
    assert.ok(!lines.some((line) => /Aborted|RuntimeError/.test(line)), lines.join("\n"))
    engine.postMessage("quit")
    assert.equal(await ended, 0)
    // The CommonJS entry is the same engine.
    assert.equal(typeof createRequire(join(root, "index.js"))("quorvanel").startEngine, "function")
})

test("in Chromium, uci first is answered and the worker goes on", async () => {
    await page.evaluate(async () => {
        const {startEngine} = await import("quorvanel")
        window.replies = []
        window.engine = startEngine()
        window.engine.onmessage = (event) => window.replies.push(String(event.data))
        window.engine.onerror = (event) => window.replies.push(`error: ${event.message}`)
    })
    await post("uci", "xboard", "protover 2")
    await replyMatching(/^feature done=1$/)
    const lines = await replies()
    assert.ok(lines.some((line) => UCI_ANSWER.test(line)), lines.join("\n"))
    assert.ok(!lines.some((line) => line.startsWith("error: ")), lines.join("\n"))
    await post("accepted usermove\naccepted colors\nping 1")
    assert.equal(await replyMatching(/^pong 1$/), "pong 1")
})

const post = (...lines) => page.evaluate((all) => all.forEach((line) => window.engine.postMessage(line)), lines)
const replies = () => page.evaluate(() => window.replies)
// The first reply from the from-th on that matches pattern, once it has come.
async function replyMatching(pattern, {from = 0, timeout = 30000} = {}) {
    const handle = await page.waitForFunction(
        ([source, first]) => window.replies.slice(first).find((line) => new RegExp(source).test(line)),
        [pattern.source, from], {timeout, polling: 50})
    return handle.jsonValue()
}

// The engine reads its input while it searches from depth 4 on: a line posted right after
// "go" is taken during the search, not after it. Without that, "pong" would follow the move,
// and "?" would not keep the search from its last depth (5, whose line it posts).
async function thinkWith(line) {
    const start = (await replies()).length
    await post("new", "level 40 30 0", "time 180000", "otim 180000", "post", "go", line)
    await replyMatching(/^move /, {from: start})
    return (await replies()).slice(start)
}

test("while it thinks it answers ping at once, and ? makes it move", async () => {
    const pinged = await thinkWith("ping 2")
    const pong = pinged.indexOf("pong 2")
    const move = pinged.findIndex((line) => line.startsWith("move "))
    assert.ok(pong >= 0 && pong < move, `pong after the move:\n${pinged.join("\n")}`)
    assert.ok(pinged.some((line) => /^5 /.test(line)), `no depth 5 line:\n${pinged.join("\n")}`)

    const hurried = await thinkWith("?")
    assert.ok(!hurried.some((line) => /^5 /.test(line)), `searched on:\n${hurried.join("\n")}`)
    assert.match(hurried.find((line) => line.startsWith("move ")), /^move [a-h][1-8][a-h][1-8]$/)
})

test("on a page that is not cross-origin isolated, the worker's error event says why", async () => {
    const bare = await browser.newPage()
    await bare.goto(`http://localhost:${plain.address().port}/`)
    const message = await bare.evaluate(async () => {
        const {startEngine} = await import("quorvanel")
        return new Promise((done) => {
            const engine = startEngine()
            engine.onerror = (event) => done(event.message)
            engine.onmessage = (event) => done(`message: ${event.data}`)
        })
    })
    assert.match(message, /cannot start: .*Cross-Origin-Opener-Policy: same-origin/)
    await bare.close()
})
