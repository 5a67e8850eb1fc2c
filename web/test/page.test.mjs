// The page in headless Chromium: a whole game in each variant, the player's side made by
// clicks on the board with scripted legal moves and one take-back, every engine move checked
// against the rules, and the result shown checked against the final position. Screenshots of the games'
// ends go to QUORVANEL_WEB_OUT (page-normal.png, page-knightmate.png).
import assert from "node:assert/strict"
import {after, before, test} from "node:test"
import {serve} from "../serve.mjs"
import {launchChromium, loadRules, webOut} from "../browser.mjs"

// The player's moves: the first legal move in an order shuffled by a fixed seed, so every
// run plays the same game as long as the engine answers alike. Promotions are to a queen,
// as the page makes them.
function scriptedPlayer(seed) {
    let state = seed
    return (legal) => {
        state = (state * 1103515245 + 12345) % 2147483648
        const choices = legal.filter((move) => move.length === 4 || move.endsWith("q"))
        return choices[state % choices.length]
    }
}

// At most this many moves of the player's; the engine mates a random player long before.
const PLAYER_MOVES_MAX = 150
// The player's turn at which the last two moves are taken back, once.
const TAKE_BACK_AT = 3

let browser, server, rules

before(async () => {
    rules = await loadRules()
    server = await serve(`${webOut}/site`, 0)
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

for (const variant of ["normal", "knightmate"]) {
    test(`a whole ${variant} game from the page`, async () => {
        const page = await browser.newPage({viewport: {width: 1000, height: 640}})
        const errors = []
        page.on("pageerror", (error) => errors.push(error.message))
        await page.goto(`http://localhost:${server.address().port}/`)
        await page.selectOption("#variant", variant)
        await page.selectOption("#time-control", "40 1 0")
        await turnIs(page, ["human"])  // the engine's handshake is done and a game started
        await page.click("#new-game")
        await turnIs(page, ["human"])
        assert.deepEqual(await pageMoves(page), [])

        const choose = scriptedPlayer(variant === "normal" ? 7 : 11)
        const played = []
        for (let turn = 0; turn < PLAYER_MOVES_MAX; ++turn) {
            await turnIs(page, ["human", "over"])
            const moves = await pageMoves(page)
            // The engine's reply, legal where it was made.
            if (played.length > 0) {
                assert.deepEqual(moves.slice(0, -1), played, "the page's game is the one played")
                const reply = moves.at(-1)
                assert.ok(rules(variant, played).legal.includes(reply), `engine's ${reply} after ${played.join(" ")}`)
                played.push(reply)
            }
            if ((await page.evaluate(() => document.body.dataset.turn)) === "over") break
            if (turn === TAKE_BACK_AT) {
                // The last two moves taken back; the game goes on from the position before.
                await page.click("#take-back")
                await page.waitForFunction(
                    (count) => document.body.dataset.turn === "human" &&
                        document.body.dataset.moves.split(" ").filter(Boolean).length === count,
                    played.length - 2, {timeout: 10000, polling: 50})
                played.splice(-2)
            }
            const move = choose(rules(variant, played).legal)
            await clickSquare(page, move.slice(0, 2))
            await clickSquare(page, move.slice(2, 4))
            await page.waitForFunction(
                (count) => document.body.dataset.moves.split(" ").filter(Boolean).length > count,
                played.length, {timeout: 10000, polling: 50})
            played.push(move)
            assert.deepEqual((await pageMoves(page)).slice(0, played.length), played)
        }

        // The engine won (a mate, or a stalemate it could not avoid): the position says which.
        const final = rules(variant, played)
        const result = await page.textContent("#result")
        assert.deepEqual(final.legal, [], `no result: the game went on after ${played.join(" ")}`)
        const expected = !final.check ? "1/2-1/2 (Stalemate)"
            : final.turn === "b" ? "1-0 (White mates)" : "0-1 (Black mates)"
        assert.equal(result, expected)
        assert.match(await page.textContent("#thinking"), /^depth \d+, score /)
        assert.deepEqual(errors, [])
        await page.screenshot({path: `${webOut}/page-${variant}.png`})
        await page.close()
    })
}
