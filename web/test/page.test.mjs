// The page in headless Chromium, served as a plain static host serves it (without the
// cross-origin isolation headers): a whole game in each variant from a position given as a
// FEN, the player's side made by clicks on the board with scripted legal moves, the first a
// promotion chosen in the promotion dialog; one take-back mid-game and one after the first
// result, after which the game goes on to a second result; every engine move checked against
// the rules, the result shown checked against the final position, an analysis of the
// position a move back, and the PGN the page gives read back (by python-chess for normal
// chess). Then the page on a phone held both ways.
// Screenshots go to QUORVANEL_WEB_OUT (page-normal.png, page-knightmate.png, page-phone-*.png).
import assert from "node:assert/strict"
import {spawnSync} from "node:child_process"
import {existsSync} from "node:fs"
import {resolve} from "node:path"
import {after, before, test} from "node:test"
import {serve} from "../serve.mjs"
import {launchChromium, loadRules, webOut} from "../browser.mjs"

const PYTHON_CHESS = resolve(new URL("../../../shared/python-chess", import.meta.url).pathname)

// The player's moves: the first legal move in an order shuffled by a fixed seed, so every
// run plays the same game as long as the engine answers alike. Promotions are to a queen.
function scriptedPlayer(seed) {
    let state = seed
    return (legal) => {
        state = (state * 1103515245 + 12345) % 2147483648
        const choices = legal.filter((move) => move.length === 4 || move.endsWith("q"))
        return choices[state % choices.length]
    }
}

// Each game starts with the player's pawn on b7 against the engine's whole army: the first
// move takes the rook on a8 and becomes the piece chosen in the dialog (the dialog's knight,
// which in Knightmate is the piece that steps like a king).
const GAMES = {
    normal: {fen: "rnbqkbnr/pPpppppp/8/8/8/8/8/4K3 w kq - 0 1", promotion: "b7a8n", san: "bxa8=N", seed: 7},
    knightmate: {fen: "rmbqkbmr/pPpppppp/8/8/8/8/8/4K3 w kq - 0 1", promotion: "b7a8m", san: "bxa8=M", seed: 11}
}
// At most this many moves of the player's in one game; the engine mates long before.
const PLAYER_MOVES_MAX = 150
// The player's turn at which the last two moves are taken back, once.
const TAKE_BACK_AT = 3

let browser, server, rules

before(async () => {
    rules = await loadRules()
    server = await serve(`${webOut}/site`, 0, {isolated: false})
    browser = await launchChromium()
})

after(async () => {
    await browser?.close()
    server?.close()
})

async function clickSquare(page, square) {
    const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox()
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)
}

const turnIs = (page, turns) => page.waitForFunction(
    (wanted) => wanted.includes(document.body.dataset.turn), turns, {timeout: 60000, polling: 50})
const pageMoves = async (page) => {
    const text = await page.evaluate(() => document.body.dataset.moves)
    return text === "" ? [] : text.split(" ")
}
const movesAre = (page, count) => page.waitForFunction(
    (wanted) => document.body.dataset.moves.split(" ").filter(Boolean).length === wanted &&
        ["human", "over"].includes(document.body.dataset.turn), count, {timeout: 10000, polling: 50})

// Opens the page on the static host, and starts a game of variant from fen as White.
async function openGame(page, variant, fen) {
    await page.goto(`http://localhost:${server.address().port}/`)
    await turnIs(page, ["human"])  // isolated by its service worker, the engine's handshake done
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), true)
    await page.selectOption("#variant", variant)
    await page.selectOption("#time-control", "40 1 0")
    await page.fill("#fen", fen)
    await page.click("#new-game")
    await turnIs(page, ["human"])
    assert.deepEqual(await pageMoves(page), [])
}

// The game's end as the rules see it: the result the page must show.
function expectedResult(variant, fen, played) {
    const final = rules(variant, played, fen)
    assert.deepEqual(final.legal, [], `no result: the game went on after ${played.join(" ")}`)
    return !final.check ? "1/2-1/2 (Stalemate)" : final.turn === "b" ? "1-0 (White mates)" : "0-1 (Black mates)"
}

// Reads the page's PGN with python-chess: the moves replayed reach the final position.
function checkPgnWithPythonChess(pgn, placement, result) {
    const script = `import sys, chess.pgn, io
game = chess.pgn.read_game(io.StringIO(sys.stdin.read()))
assert not game.errors, game.errors
print(game.end().board().board_fen(), game.headers["Result"])`
    const run = spawnSync("python3", ["-c", script], {input: pgn, encoding: "utf8",
        env: {...process.env, PYTHONPATH: PYTHON_CHESS}})
    assert.equal(run.status, 0, run.stderr)
    assert.equal(run.stdout.trim(), `${placement} ${result}`)
}

for (const [variant, setup] of Object.entries(GAMES)) {
    test(`a whole ${variant} game from the page on a static host`, async (t) => {
        const page = await browser.newPage({viewport: {width: 1000, height: 640}})
        const errors = []
        page.on("pageerror", (error) => errors.push(error.message))
        page.on("console", (message) => {
            if (["error", "warning"].includes(message.type())) errors.push(message.text())
        })
        await openGame(page, variant, setup.fen)

        // The promotion, chosen in the dialog.
        await clickSquare(page, "b7")
        await clickSquare(page, "a8")
        await page.click('#board [data-piece="wn"]')
        await page.waitForFunction(() => document.body.dataset.moves.length > 0, null, {timeout: 10000})
        const played = [setup.promotion]
        assert.deepEqual((await pageMoves(page)).slice(0, 1), played)

        const choose = scriptedPlayer(setup.seed)
        let results = 0
        for (let turn = 0; turn < PLAYER_MOVES_MAX; ++turn) {
            await turnIs(page, ["human", "over"])
            const moves = await pageMoves(page)
            // The engine's reply, legal where it was made.
            if (moves.length > played.length) {
                assert.deepEqual(moves.slice(0, -1), played, "the page's game is the one played")
                const reply = moves.at(-1)
                assert.ok(rules(variant, played, setup.fen).legal.includes(reply), `engine's ${reply} after ${played.join(" ")}`)
                played.push(reply)
            }
            if ((await page.evaluate(() => document.body.dataset.turn)) === "over") {
                assert.equal(await page.textContent("#result"), expectedResult(variant, setup.fen, played))
                if (++results === 2) break
                // After the result: back to the player's last turn, and play goes on.
                assert.equal(await page.isEnabled("#take-back"), true)
                await page.click("#take-back")
                played.splice(rules(variant, played.slice(0, -1), setup.fen).turn === "w" ? -1 : -2)
                await movesAre(page, played.length)
                assert.equal(await page.textContent("#result"), "")
            } else if (turn === TAKE_BACK_AT) {
                await page.click("#take-back")
                played.splice(-2)
                await movesAre(page, played.length)
            }
            const move = choose(rules(variant, played, setup.fen).legal)
            await clickSquare(page, move.slice(0, 2))
            await clickSquare(page, move.slice(2, 4))
            played.push(move)
            await page.waitForFunction(
                (count) => document.body.dataset.moves.split(" ").filter(Boolean).length >= count,
                played.length, {timeout: 10000, polling: 50})
            assert.deepEqual((await pageMoves(page)).slice(0, played.length), played)
        }
        assert.equal(results, 2, `no second result after ${played.join(" ")}`)
        assert.match(await page.textContent("#thinking"), /^depth \d+, \d+ nodes: /)
        assert.match(await page.textContent("#score"), /^([+-]\d+\.\d\d|White mates|Black mates)$/)

        // Analysis of the position one move back: the engine's lines come for it.
        await page.click("#analyse")
        await page.click("#back")
        await page.waitForFunction((ply) => document.getElementById("status").textContent ===
            `Analysing the position after ${ply} plies` &&
            /^depth \d+, \d+ nodes: \S/.test(document.getElementById("thinking").textContent),
        played.length - 1, {timeout: 20000, polling: 100})
        await page.click("#analyse")
        await page.waitForFunction(() => document.getElementById("status").textContent === "Game over")

        // The PGN: its moves are the rules' notation of the game, its result the page's.
        await page.click("#copy-pgn")
        const pgn = await page.inputValue("#pgn")
        const final = rules(variant, played, setup.fen)
        const result = (await page.textContent("#result")).split(" ")[0]
        assert.match(pgn, new RegExp(`\\[FEN "${setup.fen}"\\]`))
        assert.match(pgn, new RegExp(`\\n1\\. ${setup.san.replace("=", "\\=")} `))
        assert.ok(pgn.trim().endsWith(` ${result}`), pgn)
        assert.equal(pgn.split("\n\n")[1].trim().split(/\s+/).filter((word) => !/^\d+\.|^[*01]/.test(word)).join(" "),
            final.san.join(" "))
        if (variant === "normal") {
            if (!existsSync(PYTHON_CHESS)) t.diagnostic(`python-chess is not in ${PYTHON_CHESS}: the PGN is not read back`)
            else checkPgnWithPythonChess(pgn, final.placement, result)
        }
        assert.deepEqual(errors, [])
        await page.screenshot({path: `${webOut}/page-${variant}.png`})
        await page.close()
    })
}

test("the page fits a phone held either way, the board whole on the screen", async () => {
    for (const [name, width, height] of [["portrait", 390, 844], ["landscape", 844, 390]]) {
        const page = await browser.newPage({viewport: {width, height}, deviceScaleFactor: 1, isMobile: true, hasTouch: true})
        await page.goto(`http://localhost:${server.address().port}/`)
        await turnIs(page, ["human"])
        await page.selectOption("#variant", "knightmate")  // its pieces, as a phone shows them
        await page.click("#new-game")
        await turnIs(page, ["human"])
        const box = await page.locator("#board").boundingBox()
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height,
            `${name}: the board at ${JSON.stringify(box)}`)
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${name}: wider than the screen`)
        await page.screenshot({path: `${webOut}/page-phone-${name}.png`})
        await page.close()
    }
})
