// web/rules.cpp - the rules for the browser page, built as a WebAssembly module of its
// own (quorvanel-rules): after a game's moves, the squares, the side to move, its legal
// moves and whether it is in check, so the page lets a player make legal moves only, with
// the engine's own rules.
#include <sstream>
#include <string>

#include "rules/movepool.h"
#include "tools/game_mirror.h"

namespace {

// The piece letters as a FEN writes them, by kind (PieceKind 0..9); in Knightmate the king's
// letter stands for the royal piece and the knight's for the piece that steps like a king.
constexpr char KIND_LETTERS[] = " qkr?b?n?p";

std::string placement(const Board& board) {
    std::string text;
    for (int y = 0; y < 8; ++y) {
        int empty = 0;
        for (int x = 0; x < 8; ++x) {
            const Square& square = board.squares[x][y];
            if (square.kind == KIND_EMPTY) {
                ++empty;
                continue;
            }
            if (empty > 0)
                text += static_cast<char>('0' + empty);
            empty            = 0;
            const char piece = KIND_LETTERS[square.kind];
            text += square.side == SIDE_WHITE ? static_cast<char>(piece - 'a' + 'A') : piece;
        }
        if (empty > 0)
            text += static_cast<char>('0' + empty);
        if (y < 7)
            text += '/';
    }
    return text;
}

}  // namespace

// The game after moves (coordinate texts such as "e2e4" or "e7e8q", separated by blanks)
// from the start of variant (1 normal chess, 2 Knightmate), as JSON: {"placement",
// "turn" ("w" or "b"), "legal" (the side to move's moves), "check", "played" (how many of
// the moves were legal and made: the first illegal one ends the game's replay)}. The text
// is kept until the next call.
extern "C" const char* web_rules_position(int variant, const char* moves) {
    static std::string json;
    static const bool  pool_ready = movepool_init() == 0;
    if (!pool_ready)
        return "{}";
    GameMirror         mirror = mirror_start(variant);
    std::istringstream words(moves);
    std::string        move;
    int                played = 0;
    while (words >> move && mirror_play(&mirror, move) == 0)
        ++played;
    std::ostringstream out;
    out << "{\"placement\":\"" << placement(mirror.board) << "\",\"turn\":\""
        << (mirror.side == SIDE_WHITE ? 'w' : 'b') << "\",\"legal\":[";
    const char* separator = "";
    for (const std::string& legal : mirror_moves(mirror)) {
        out << separator << '"' << legal << '"';
        separator = ",";
    }
    out << "],\"check\":" << (mirror_in_check(mirror) == 0 ? "true" : "false")
        << ",\"played\":" << played << '}';
    json = out.str();
    return json.c_str();
}
