// Writes cm-chessboard's piece sprite for Knightmate to standard output, made from the
// standard sprite (its path the first argument): the king's place ("wk", "bk") shows the
// royal piece, a knight with a crown, and the knight's place ("wn", "bn") the piece that
// steps like a king, a king with a ball for its cross and an "M" on its body. The sprite's
// licence (CC BY-SA 3.0, in its first comment) carries over.
import {readFileSync} from "node:fs"

const standard = readFileSync(process.argv[2], "utf8")
const group = (id) => {
    const found = standard.match(new RegExp(`<g id="${id}"[\\s\\S]*?</g>`))
    if (!found) throw new Error(`no piece ${id} in the sprite`)
    return found[0]
}
const renamed = (text, id) => text.replace(/^<g id="[a-z]+"/, `<g id="${id}"`)
const crown = (color) =>
    `<path d="M13 9 L12 2 L16 5 L20 1 L24 5 L28 2 L27 9 Z" fill="${color === "w" ? "#f2c12e" : "#b8860b"}"` +
    ` stroke="#000000" stroke-width="1" stroke-linejoin="round"/>`
const royal = (color) =>
    `<g id="${color}k"><g transform="translate(3, 5) scale(0.85)">` +
    `${renamed(group(color + "n"), color + "k-body")}</g>${crown(color)}</g>`
// A ball in place of the cross and an "M" on the body, in the colour opposite the piece's,
// tell it from a king at any size.
const stepperMark = (color) =>
    `<circle cx="15" cy="3" r="3.2" fill="${color === "w" ? "#ffffff" : "#000000"}" stroke="#000000"/>` +
    `<text x="15" y="26.5" stroke="none" text-anchor="middle" font-family="sans-serif" font-weight="bold" font-size="14"` +
    ` fill="${color === "w" ? "#000000" : "#ffffff"}">M</text>`
const stepper = (color) => renamed(group(color + "k"), color + "n").replace(/<line[^>]*\/>/g, "")
    .replace(/<\/g>$/, `${stepperMark(color)}</g>`)

let sprite = standard
for (const color of ["w", "b"]) {
    const king = group(color + "k")
    const knight = group(color + "n")
    sprite = sprite.replace(king, royal(color)).replace(knight, stepper(color))
}
process.stdout.write(sprite)
