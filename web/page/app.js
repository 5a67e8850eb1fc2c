// The page: a game against Quorvanel, the engine running in a Web Worker (the package's
// startEngine) and spoken to in its own protocol, the board from cm-chessboard, and the legal
// moves and the moves' notation from the engine's rules compiled to WebAssembly
// (quorvanel-rules.js), so a player can make legal moves only. The state of the game is
// written on <body> (data-moves, data-turn) for tests and scripts.
//
// The engine runs in the mode for any front end (the package's default), which takes
// "setboard", "force" and "analyze" in any state. It follows the game in force mode: each of the player's moves is sent with
// "usermove" after "force", and "go" makes the engine move. Taking moves back or stepping
// through the game for analysis sets the engine's game up afresh ("new", the moves again),
// which works in every state, also after a result.
import {Chessboard, COLOR, INPUT_EVENT_TYPE} from "./cm-chessboard/src/Chessboard.js"
import {MARKER_TYPE, Markers} from "./cm-chessboard/src/extensions/markers/Markers.js"
import {PROMOTION_DIALOG_RESULT_TYPE, PromotionDialog} from "./cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import {startEngine} from "./quorvanel.mjs"

const VARIANT_CODES = {normal: 1, knightmate: 2}
const VARIANT_NAMES = {normal: "Normal chess", knightmate: "Knightmate"}
const $ = (id) => document.getElementById(id)
const other = (colour) => (colour === "w" ? "b" : "w")
const colourName = (colour) => (colour === "w" ? "White" : "Black")

const game = {
    variant: "normal", human: "w", fen: "", moves: [], position: null, over: false,
    result: "*", timeLost: false, level: {moves: 40, base: 300000, increment: 0, text: ""},
    clocks: {w: 0, b: 0}, movesMade: {w: 0, b: 0}, turnStarted: 0, clockHistory: [],
    shownPly: null, analysing: false
}
let board = null
let boardVariant = null
let engine = null
let engineReady = false
let rulesAfter = null

const send = (line) => engine.postMessage(line)
const say = (text) => { $("status").textContent = text }

// ---- the engine ----
function startTheEngine() {
    engine = startEngine()
    engine.onmessage = (event) => engineLine(String(event.data))
    engine.onerror = (event) => {
        event.preventDefault?.()
        const reason = String(event.message || "it did not load").replace(/^Uncaught Error: /, "")
        say(window.crossOriginIsolated ? `The engine cannot start: ${reason}`
            : `${reason}. This page could not make itself cross-origin isolated: open it over ` +
              "https or on localhost (its service worker adds the headers there), or serve it " +
              "with those headers.")
    }
    send("xboard")
    send("protover 2")
}

function engineLine(line) {
    let found
    if ((found = line.match(/^feature (.*)$/))) {
        for (const [, name] of found[1].matchAll(/(\w+)=/g))
            if (name !== "done") send(`accepted ${name}`)
        if (/\bdone=1\b/.test(line) && !engineReady) {
            engineReady = true
            newGame()
        }
    } else if ((found = line.match(/^move (\S+)$/))) {
        engineMoved(found[1])
    } else if ((found = line.match(/^(1-0|0-1|1\/2-1\/2) \{(.*)\}$/))) {
        if (!game.analysing) endGame(found[1], `${found[1]} (${found[2]})`)
    } else if (line === "resign") {
        const score = game.human === "w" ? "1-0" : "0-1"
        endGame(score, `${score} (Quorvanel resigns)`)
    } else if ((found = line.match(/^\s*(\d+)\s+(-?\d+)\s+\S+\s+(\d+)\s*(.*)$/))) {
        showThinking(Number(found[1]), Number(found[2]), found[3], found[4])
    } else if (/^(Illegal move|Error|tellusererror)/.test(line)) {
        say(line)
    }
}

// The engine's score is its own side's (in analysis the side to move's): shown from White's.
function showThinking(depth, hundredths, nodes, line) {
    const moves = game.moves.slice(0, shownPly())
    const engineSide = game.analysing ? sideToMove(moves) : other(game.human)
    const white = engineSide === "w" ? hundredths : -hundredths
    const score = Math.abs(white) >= 99900 ? (white > 0 ? "White mates" : "Black mates")
        : `${white >= 0 ? "+" : ""}${(white / 100).toFixed(2)}`
    $("score").textContent = score
    $("thinking").textContent = `depth ${depth}, ${nodes} nodes: ${line}`
}

// The engine's game set up afresh: the game's start and the moves up to ply, in force mode.
function engineSetUp(ply) {
    send("new")
    if (game.variant !== "normal") send(`variant ${game.variant}`)
    if (game.fen) send(`setboard ${game.fen}`)
    send(`level ${game.level.moves} ${game.level.base / 60000} ${game.level.increment / 1000}`)
    send("post")
    send("force")
    for (const move of game.moves.slice(0, ply)) send(`usermove ${move}`)
}

// ---- the game ----
function newGame() {
    if (!engineReady) return
    const fen = $("fen").value.trim()
    const variant = $("variant").value
    const start = rulesAfter(variant, fen, [])
    if (start.error) {
        say(`That position does not read: ${start.error}`)
        return
    }
    leaveAnalysis(false)
    Object.assign(game, {
        variant, fen, human: $("colour").value, moves: [], over: false, result: "*",
        timeLost: false, movesMade: {w: 0, b: 0}, clockHistory: [], shownPly: null
    })
    const [moves, minutes, increment] = $("time-control").value.split(" ").map(Number)
    game.level = {moves, base: minutes * 60000, increment: increment * 1000,
        text: $("time-control").selectedOptions[0].textContent}
    game.clocks = {w: game.level.base, b: game.level.base}
    $("result").textContent = ""
    $("thinking").textContent = ""
    $("score").textContent = "-"
    $("in-force").textContent = `This game: ${VARIANT_NAMES[variant]}, you play ` +
        `${colourName(game.human)}, ${game.level.text}${fen ? ", from the position given" : ""}.`
    engineSetUp(0)
    makeBoard()
    game.turnStarted = performance.now()
    refresh()
    if (sideToMove(game.moves) !== game.human) engineToMove()
}

// One board per variant (its piece sprite); a new game of the same variant keeps it.
function makeBoard() {
    if (board && boardVariant === game.variant) {
        board.setOrientation(game.human)
        return
    }
    if (board) board.destroy()
    boardVariant = game.variant
    board = new Chessboard($("board"), {
        position: "8/8/8/8/8/8/8/8",
        orientation: game.human,
        assetsUrl: "./cm-chessboard/assets/",
        assetsCache: false,  // the two variants' sprites name their pieces alike
        style: {pieces: {file: `pieces/${game.variant === "knightmate" ? "knightmate" : "standard"}.svg`}},
        extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.frame}}, {class: PromotionDialog}]
    })
}

// The side to move after moves: the start position's, then turn about.
function sideToMove(moves) {
    const first = game.fen.split(/\s+/)[1] === "b" ? "b" : "w"
    return moves.length % 2 === 0 ? first : other(first)
}

const shownPly = () => (game.shownPly === null ? game.moves.length : game.shownPly)

// The mover's clock after its move: the time it took, then the increment, and with moves
// per period the base once more after each period's last move.
function stopClock(colour) {
    const now = performance.now()
    game.clockHistory.push({clocks: {...game.clocks}, movesMade: {...game.movesMade}})
    game.clocks[colour] -= now - game.turnStarted
    game.turnStarted = now
    game.movesMade[colour] += 1
    game.clocks[colour] += game.level.increment
    if (game.level.moves > 0 && game.movesMade[colour] % game.level.moves === 0)
        game.clocks[colour] += game.level.base
}

// The engine's clock and the player's, in centiseconds, then "go".
function engineToMove() {
    const centiseconds = (ms) => Math.max(0, Math.round(ms / 10))
    send(`time ${centiseconds(game.clocks[other(game.human)])}`)
    send(`otim ${centiseconds(game.clocks[game.human])}`)
    send("go")
}

function humanMoved(move) {
    stopClock(game.human)
    game.moves.push(move)
    send("force")
    send(`usermove ${move}`)
    const after = rulesAfter(game.variant, game.fen, game.moves)
    if (after.legal.length > 0) {
        refresh()
        engineToMove()
        return
    }
    // The player has mated or stalemated the engine.
    const [result, text] = !after.check ? ["1/2-1/2", "Stalemate"]
        : game.human === "w" ? ["1-0", "White mates"] : ["0-1", "Black mates"]
    send(`result ${result} {${text}}`)
    endGame(result, `${result} (${text})`)
}

function engineMoved(move) {
    if (game.over || game.analysing || sideToMove(game.moves) === game.human) return
    if (!game.position.legal.includes(move)) {
        say(`The engine sent a move that is not legal here: ${move}`)
        return
    }
    stopClock(other(game.human))
    game.moves.push(move)
    game.shownPly = null
    refresh()
}

function endGame(result, text) {
    if (game.over) return
    game.over = true
    game.result = result
    $("result").textContent = text
    refresh()
}

// Back to the player's last turn: one or two plies, the clocks as they were then. After a
// mate, a stalemate or a resignation play goes on; a loss on time stays lost.
function takeBack() {
    if (!canTakeBack()) return
    let ply = game.moves.length - 1
    if (sideToMove(game.moves.slice(0, ply)) !== game.human) ply -= 1
    const before = game.clockHistory[ply]
    game.clockHistory.length = ply
    game.clocks = before.clocks
    game.movesMade = before.movesMade
    game.moves.length = ply
    Object.assign(game, {over: false, result: "*", shownPly: null})
    $("result").textContent = ""
    engineSetUp(ply)
    game.turnStarted = performance.now()
    refresh()
}

function canTakeBack() {
    if (game.analysing || game.timeLost) return false
    if (!game.over && sideToMove(game.moves) !== game.human) return false
    const humanPlies = game.moves.filter((_, i) => sideToMove(game.moves.slice(0, i)) === game.human)
    return humanPlies.length > 0
}

// ---- analysis: the engine's analyze mode on the position shown ----
function toggleAnalysis() {
    if (game.analysing) {
        leaveAnalysis(true)
        return
    }
    if (!game.over && sideToMove(game.moves) !== game.human) return
    game.clocks[game.human] -= game.over ? 0 : performance.now() - game.turnStarted
    game.analysing = true
    analyseShown()
}

function analyseShown() {
    send("exit")
    engineSetUp(shownPly())
    send("analyze")
    $("thinking").textContent = ""
    refresh()
}

function leaveAnalysis(resume) {
    if (!game.analysing) return
    game.analysing = false
    send("exit")
    if (!resume) return
    game.shownPly = null
    engineSetUp(game.moves.length)
    game.turnStarted = performance.now()
    refresh()
}

function showPly(ply) {
    if (!game.over && !game.analysing && sideToMove(game.moves) !== game.human) return
    game.shownPly = ply >= game.moves.length ? null : Math.max(0, ply)
    if (game.analysing) analyseShown()
    else refresh()
}

// ---- the view ----
// The board shows the position shown; once its pieces have moved there, the state on <body>
// and the move input follow (a later refresh supersedes one still moving pieces); until then
// the turn on <body> is "moving".
let refreshes = 0
async function refresh() {
    const mine = ++refreshes
    const ply = shownPly()
    const shown = rulesAfter(game.variant, game.fen, game.moves.slice(0, ply))
    game.position = rulesAfter(game.variant, game.fen, game.moves)
    game.san = game.position.san
    board.disableMoveInput()
    document.body.dataset.turn = "moving"
    await board.setPosition(shown.placement, true)
    if (mine !== refreshes) return
    const live = game.shownPly === null && !game.analysing
    const turn = game.over ? "over" : !live ? "viewing"
        : sideToMove(game.moves) === game.human ? "human" : "engine"
    document.body.dataset.moves = game.moves.join(" ")
    document.body.dataset.turn = turn
    showMarks(shown, game.moves[ply - 1])
    const check = shown.check ? " (check)" : ""
    say(game.analysing ? `Analysing the position after ${ply} plies${check}`
        : turn === "over" ? "Game over" : turn === "viewing" ? `Looking at the position after ${ply} plies`
        : turn === "human" ? `Your move, ${colourName(game.human)}${check}` : `Quorvanel is thinking${check}`)
    $("take-back").disabled = !canTakeBack()
    $("analyse").textContent = game.analysing ? "Stop analysing" : "Analyse"
    $("analyse").disabled = !game.analysing && !game.over && turn !== "human"
    showMoves(ply)
    $("pgn").value = pgn()
    if (turn === "human") board.enableMoveInput(moveInput, game.human === "w" ? COLOR.white : COLOR.black)
}

// The last move's squares, and the royal piece of the side to move when it is in check.
function showMarks(shown, lastMove) {
    board.removeMarkers()
    if (lastMove) {
        board.addMarker(MARKER_TYPE.square, lastMove.slice(0, 2))
        board.addMarker(MARKER_TYPE.square, lastMove.slice(2, 4))
    }
    if (shown.check) {
        const royal = shown.turn === "w" ? "K" : "k"
        const rows = shown.placement.split("/").map((row) => row.replace(/\d/g, (n) => ".".repeat(Number(n))))
        rows.forEach((row, y) => {
            const x = row.indexOf(royal)
            if (x >= 0) board.addMarker(MARKER_TYPE.circleDangerFilled, `${"abcdefgh"[x]}${8 - y}`)
        })
    }
}

// The moves in standard algebraic notation, each a step to its position.
function showMoves(ply) {
    const list = $("moves")
    list.textContent = ""
    const blackFirst = sideToMove([]) === "b"
    const firstNumber = Number(game.fen.split(/\s+/)[5]) || 1
    game.san.forEach((san, i) => {
        const whiteMove = (i % 2 === 0) !== blackFirst
        const number = firstNumber + Math.floor((i + (blackFirst ? 1 : 0)) / 2)
        if (whiteMove) list.append(`${number}. `)
        else if (i === 0) list.append(`${number}… `)
        const item = document.createElement("span")
        item.textContent = san
        item.classList.toggle("shown", i + 1 === ply)
        item.addEventListener("click", () => showPly(i + 1))
        list.append(item, " ")
    })
}

function pgn() {
    const today = new Date().toISOString().slice(0, 10).replace(/-/g, ".")
    const human = game.human === "w" ? ["You", "Quorvanel"] : ["Quorvanel", "You"]
    const tags = [["Event", "Game against Quorvanel"], ["Site", window.location.host || "?"], ["Date", today],
        ["Round", "-"], ["White", human[0]], ["Black", human[1]], ["Result", game.result]]
    if (game.variant !== "normal") tags.push(["Variant", VARIANT_NAMES[game.variant]])
    if (game.fen) tags.push(["SetUp", "1"], ["FEN", game.fen])
    const blackFirst = sideToMove([]) === "b"
    const firstNumber = Number(game.fen.split(/\s+/)[5]) || 1
    const words = []
    game.san.forEach((san, i) => {
        const number = firstNumber + Math.floor((i + (blackFirst ? 1 : 0)) / 2)
        if ((i % 2 === 0) !== blackFirst) words.push(`${number}.`)
        else if (i === 0) words.push(`${number}...`)
        words.push(san)
    })
    words.push(game.result)
    return `${tags.map(([name, value]) => `[${name} "${value}"]`).join("\n")}\n\n${words.join(" ")}\n`
}

async function copyPgn() {
    $("pgn").select()
    try {
        await navigator.clipboard.writeText($("pgn").value)
        say("The game's PGN is copied.")
    } catch {
        say("The game's PGN is selected below: copy it from there.")
    }
}

function moveInput(event) {
    const legal = game.position.legal
    switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
        const mine = legal.filter((move) => move.startsWith(event.squareFrom))
        for (const move of mine) board.addMarker(MARKER_TYPE.dot, move.slice(2, 4))
        return mine.length > 0
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
        const matching = legal.filter((move) => move.startsWith(event.squareFrom + event.squareTo))
        if (matching.length === 0) return false
        if (matching.length === 1) {
            // Made once the board has finished its own move.
            setTimeout(() => humanMoved(matching[0]))
            return true
        }
        board.showPromotionDialog(event.squareTo, game.human === "w" ? COLOR.white : COLOR.black, (result) => {
            // The dialog's knight is Knightmate's piece that steps like a king, "m" in its moves.
            const letter = result.piece?.charAt(1) === "n" && game.variant === "knightmate" ? "m" : result.piece?.charAt(1)
            const chosen = result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected &&
                matching.find((move) => move.endsWith(letter))
            if (chosen) humanMoved(chosen)
            else refresh()
        })
        return true
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
        board.removeMarkers(MARKER_TYPE.dot)
        return true
    default:
        return true
    }
}

function showClocks() {
    for (const colour of ["w", "b"]) {
        const running = board !== null && !game.over && !game.analysing && sideToMove(game.moves) === colour
        const left = game.clocks[colour] - (running ? performance.now() - game.turnStarted : 0)
        const seconds = Math.max(0, Math.floor(left / 1000))
        $(`clock-${colour}`).textContent = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`
        $(`clock-${colour}`).classList.toggle("running", running)
        if (running && left <= 0) {
            const loser = colourName(colour)
            const score = colour === "w" ? "0-1" : "1-0"
            game.timeLost = true
            send(`result ${score} {${loser} loses on time}`)
            endGame(score, `${score} (${loser} loses on time)`)
        }
    }
}

$("new-game").addEventListener("click", newGame)
$("take-back").addEventListener("click", takeBack)
$("analyse").addEventListener("click", toggleAnalysis)
$("back").addEventListener("click", () => showPly(shownPly() - 1))
$("forward").addEventListener("click", () => showPly(shownPly() + 1))
$("copy-pgn").addEventListener("click", copyPgn)

if (window.quorvanelIsolating) await window.quorvanelIsolating
{
    const rulesModule = await QuorvanelRules()
    rulesAfter = (variant, fen, moves) => JSON.parse(rulesModule.ccall("web_rules_position", "string",
        ["number", "string", "string"], [VARIANT_CODES[variant], fen, moves.join(" ")]))
    startTheEngine()
    setInterval(showClocks, 250)
}
