// The page: a game against Quorvanel, the engine running in a Web Worker (quorvanel-web.js)
// and spoken to in its own protocol, the board from cm-chessboard, and the legal moves from
// the engine's rules compiled to WebAssembly (quorvanel-rules.js), so a player can make
// legal moves only. The state of the game is written on <body> (data-moves, data-turn) for
// tests and scripts.
import {Chessboard, INPUT_EVENT_TYPE} from "./cm-chessboard/src/Chessboard.js"

const VARIANT_CODES = {normal: 1, knightmate: 2}
const $ = (id) => document.getElementById(id)
const other = (colour) => (colour === "w" ? "b" : "w")
const colourName = (colour) => (colour === "w" ? "White" : "Black")

const rulesModule = await QuorvanelRules()
const rulesAfter = (variant, moves) => JSON.parse(rulesModule.ccall(
    "web_rules_position", "string", ["number", "string"], [VARIANT_CODES[variant], moves.join(" ")]))

const game = {
    variant: "normal", human: "w", moves: [], position: null, over: false, forced: false,
    level: {moves: 40, base: 300000, increment: 0}, clocks: {w: 0, b: 0}, movesMade: {w: 0, b: 0},
    turnStarted: 0
}
let board = null
let engineReady = false

// ---- the engine ----
const engine = new Worker("quorvanel-web.js")
const send = (line) => engine.postMessage(line)
engine.onmessage = (event) => engineLine(String(event.data))
send("xboard")
send("protover 2")

function engineLine(line) {
    let found
    if ((found = line.match(/^feature (.*)$/))) {
        for (const [, name] of found[1].matchAll(/(\w+)=/g))
            if (name !== "done") send(`accepted ${name}`)
        if (/\bdone=1\b/.test(line)) {
            engineReady = true
            newGame()
        }
    } else if ((found = line.match(/^move (\S+)$/))) {
        engineMoved(found[1])
    } else if ((found = line.match(/^(1-0|0-1|1\/2-1\/2) \{(.*)\}$/))) {
        endGame(`${found[1]} (${found[2]})`)
    } else if (line === "resign") {
        endGame(game.human === "w" ? "1-0 (Quorvanel resigns)" : "0-1 (Quorvanel resigns)")
    } else if ((found = line.match(/^\s*(\d+)\s+(-?\d+)\s+\S+\s+(\d+)\s*(.*)$/))) {
        // Hundredths of a pawn for Quorvanel; 99900 and -99900 are mates it sees.
        const hundredths = Number(found[2])
        const score = Math.abs(hundredths) >= 99900 ? (hundredths > 0 ? "it mates" : "it is mated")
            : `${hundredths >= 0 ? "+" : ""}${(hundredths / 100).toFixed(2)}`
        $("thinking").textContent = `depth ${found[1]}, score ${score}, ${found[3]} nodes: ${found[4]}`
    } else if (/^(Illegal move|Error|tellusererror)/.test(line)) {
        $("status").textContent = line
    }
}

// ---- the game ----
function newGame() {
    if (!engineReady) return
    game.variant = $("variant").value
    game.human = $("colour").value
    const [moves, minutes, increment] = $("time-control").value.split(" ").map(Number)
    game.level = {moves, base: minutes * 60000, increment: increment * 1000}
    game.clocks = {w: game.level.base, b: game.level.base}
    game.movesMade = {w: 0, b: 0}
    game.moves = []
    game.over = false
    game.forced = false
    $("result").textContent = ""
    $("thinking").textContent = ""
    send("new")
    if (game.variant !== "normal") send(`variant ${game.variant}`)
    send(`level ${moves} ${minutes} ${increment}`)
    send("post")
    makeBoard()
    game.turnStarted = performance.now()
    refresh()
    if (game.human === "b") engineToMove("go")
}

function makeBoard() {
    if (board) board.destroy()
    board = new Chessboard($("board"), {
        position: "8/8/8/8/8/8/8/8",
        orientation: game.human,
        assetsUrl: "./cm-chessboard/assets/",
        assetsCache: false,
        style: {pieces: {file: `pieces/${game.variant === "knightmate" ? "knightmate" : "standard"}.svg`}}
    })
}

const sideToMove = () => (game.moves.length % 2 === 0 ? "w" : "b")

// The mover's clock after its move: the time it took, then the increment, and with moves
// per period the base once more after each period's last move.
function stopClock(colour) {
    const now = performance.now()
    game.clocks[colour] -= now - game.turnStarted
    game.turnStarted = now
    game.movesMade[colour] += 1
    game.clocks[colour] += game.level.increment
    if (game.level.moves > 0 && game.movesMade[colour] % game.level.moves === 0)
        game.clocks[colour] += game.level.base
}

// The engine's clock and the player's, in centiseconds, then the command that makes it move.
function engineToMove(command) {
    const centiseconds = (ms) => Math.max(0, Math.round(ms / 10))
    send(`time ${centiseconds(game.clocks[other(game.human)])}`)
    send(`otim ${centiseconds(game.clocks[game.human])}`)
    send(command)
}

function humanMoved(move) {
    stopClock(game.human)
    game.moves.push(move)
    if (game.forced) {
        send(`usermove ${move}`)
        engineToMove("go")
        game.forced = false
    } else {
        engineToMove(`usermove ${move}`)
    }
    refresh()
}

function engineMoved(move) {
    if (game.over || sideToMove() === game.human) return
    if (!game.position.legal.includes(move)) {
        $("status").textContent = `The engine sent a move that is not legal here: ${move}`
        return
    }
    stopClock(other(game.human))
    game.moves.push(move)
    refresh()
}

function endGame(text) {
    game.over = true
    $("result").textContent = text
    refresh()
}

function takeBack() {
    if (game.moves.length < 2 || sideToMove() !== game.human) return
    send("force")
    send("remove")
    game.moves.splice(-2)
    game.forced = true
    game.over = false
    $("result").textContent = ""
    refresh()
}

// ---- the view ----
// The board shows the game's position; once its pieces have moved there, the state on
// <body> and the move input follow (a later refresh supersedes one still moving pieces);
// until then the turn on <body> is "moving".
let refreshes = 0
async function refresh() {
    const mine = ++refreshes
    game.position = rulesAfter(game.variant, game.moves)
    board.disableMoveInput()
    document.body.dataset.turn = "moving"
    await board.setPosition(game.position.placement, true)
    if (mine !== refreshes) return
    const turn = game.over ? "over" : sideToMove() === game.human ? "human" : "engine"
    document.body.dataset.moves = game.moves.join(" ")
    document.body.dataset.turn = turn
    const check = game.position.check ? " (check)" : ""
    $("status").textContent = turn === "over" ? "Game over" : turn === "human"
        ? `Your move, ${colourName(game.human)}${check}` : `Quorvanel is thinking${check}`
    $("take-back").disabled = !(turn !== "engine" && game.moves.length >= 2)
    $("moves").textContent = game.moves.map((move, i) => (i % 2 === 0 ? `${i / 2 + 1}. ` : "") + move).join(" ")
    if (turn === "human") board.enableMoveInput(moveInput, game.human)
}

function moveInput(event) {
    const legal = game.position.legal
    switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted:
        return legal.some((move) => move.startsWith(event.squareFrom))
    case INPUT_EVENT_TYPE.validateMoveInput: {
        const matching = legal.filter((move) => move.startsWith(event.squareFrom + event.squareTo))
        if (matching.length === 0) return false
        // A pawn reaching the last rank becomes a queen.
        humanMoved(matching.find((move) => move.endsWith("q")) || matching[0])
        return true
    }
    default:
        return true
    }
}

function showClocks() {
    for (const colour of ["w", "b"]) {
        const running = board !== null && !game.over && sideToMove() === colour
        const left = game.clocks[colour] - (running ? performance.now() - game.turnStarted : 0)
        const seconds = Math.max(0, Math.floor(left / 1000))
        $(`clock-${colour}`).textContent = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`
        $(`clock-${colour}`).classList.toggle("running", running)
        if (running && left <= 0) {
            const loser = colourName(colour)
            const score = colour === "w" ? "0-1" : "1-0"
            send(`result ${score} {${loser} loses on time}`)
            endGame(`${score} (${loser} loses on time)`)
        }
    }
}

$("new-game").addEventListener("click", newGame)
$("take-back").addEventListener("click", takeBack)
setInterval(showClocks, 250)
