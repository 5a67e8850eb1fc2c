// The npm package as npm pack made it: its worker, started in Chromium from the unpacked
// tarball, answers the protocol's handshake, and answers "ping" and "?" while it thinks.
import assert from "node:assert/strict"
import {execFileSync} from "node:child_process"
import {mkdtempSync, readdirSync, writeFileSync} from "node:fs"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {after, before, test} from "node:test"
import {serve} from "../serve.mjs"
import {launchChromium, webOut} from "../browser.mjs"

let browser, server, page

before(async () => {
    const tarball = readdirSync(webOut).find((name) => /^quorvanel-.*\.tgz$/.test(name))
    assert.ok(tarball, `no package in ${webOut}`)
    const root = mkdtempSync(join(tmpdir(), "quorvanel-package-"))
    execFileSync("tar", ["-xzf", join(webOut, tarball), "-C", root])
    writeFileSync(join(root, "index.html"), "<!DOCTYPE html><title>package</title>")
    server = await serve(root, 0)
    browser = await launchChromium()
    page = await browser.newPage()
    await page.goto(`http://localhost:${server.address().port}/`)
    // The page's side of the conversation: lines posted, replies collected in order.
    await page.evaluate(() => {
        window.replies = []
        window.engine = new Worker("package/quorvanel-web.js")
        window.engine.onmessage = (event) => window.replies.push(String(event.data))
    })
})

after(async () => {
    await browser?.close()
    server?.close()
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

test("the worker answers the handshake with its features, each a message of its own", async () => {
    await post("xboard", "protover 2")
    await replyMatching(/^feature done=1$/)
    const features = (await replies()).filter((line) => line.startsWith("feature "))
    assert.equal(features[0].startsWith("feature ping=1 "), true, features[0])
    assert.ok(features.includes('feature myname="Quorvanel 0.9f"'), features.join("\n"))
    assert.equal(features.at(-1), "feature done=1")
    // One message may hold several lines.
    await post("accepted usermove\naccepted colors\nping 1")
    assert.equal(await replyMatching(/^pong 1$/), "pong 1")
})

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
