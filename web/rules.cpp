// web/rules.cpp - the rules for the browser page, built as a WebAssembly module of its
// own (quorvanel-rules): after a game's moves from the start or from a position, the
// squares, the side to move, its legal moves, whether it is in check and the moves played
// in standard algebraic notation, so the page lets a player make legal moves only and
// writes the game as players read it, with the engine's own rules.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "rules/move.h"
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

// A coordinate move's squares as board indices: x the file, y the row from rank 8.
struct Squares {
    int fx, fy, tx, ty;
};

Squares squares_of(const std::string& move) {
    return {move[0] - 'a', '8' - move[1], move[2] - 'a', '8' - move[3]};
}

// The upper-case letter of a kind in standard algebraic notation: Knightmate's piece that
// steps like a king is M, as its diagrams write it.
char san_letter(int kind, int variant) {
    if (kind == KIND_KNIGHT)
        return variant == VARIANT_KNIGHTMATE ? 'M' : 'N';
    return static_cast<char>(KIND_LETTERS[kind] - 'a' + 'A');
}

// What tells move apart from the other legal moves of the same kind to the same square: "",
// the file, the rank, or both.
std::string san_origin(const GameMirror& mirror, const std::vector<std::string>& legal,
                       const std::string& move) {
    const Squares s         = squares_of(move);
    const int     kind      = mirror.board.squares[s.fx][s.fy].kind;
    bool          rival     = false;
    bool          same_file = false;
    bool          same_rank = false;
    for (const std::string& other : legal) {
        const Squares o = squares_of(other);
        if (other.compare(2, 2, move, 2, 2) != 0 || (o.fx == s.fx && o.fy == s.fy) ||
            mirror.board.squares[o.fx][o.fy].kind != kind)
            continue;
        rival     = true;
        same_file = same_file || o.fx == s.fx;
        same_rank = same_rank || o.fy == s.fy;
    }
    if (!rival)
        return "";
    if (!same_file)
        return move.substr(0, 1);
    if (!same_rank)
        return move.substr(1, 1);
    return move.substr(0, 2);
}

// A legal coordinate move of the side to move (legal: all of them) in standard algebraic notation ("Nf3", "exd5",
// "e8=Q+", "O-O", "Qh4#").
std::string san_of(const GameMirror& mirror, const std::vector<std::string>& legal,
                   const std::string& move) {
    const Squares s       = squares_of(move);
    const Square& piece   = mirror.board.squares[s.fx][s.fy];
    const bool    capture = mirror.board.squares[s.tx][s.ty].kind != KIND_EMPTY ||
                         (piece.kind == KIND_PAWN && s.fx != s.tx);
    std::string text;
    if (piece.kind == KIND_KING && s.fy == s.ty && (s.tx - s.fx == 2 || s.fx - s.tx == 2)) {
        text = s.tx > s.fx ? "O-O" : "O-O-O";
    } else if (piece.kind == KIND_PAWN) {
        text = capture ? move.substr(0, 1) + "x" + move.substr(2, 2) : move.substr(2, 2);
        if (move.size() > 4)
            text += std::string("=") + san_letter(move_letter_kind(move[4]), mirror.variant);
    } else {
        text = std::string(1, san_letter(piece.kind, mirror.variant)) +
               san_origin(mirror, legal, move) + (capture ? "x" : "") + move.substr(2, 2);
    }
    GameMirror after = mirror;
    if (mirror_play(&after, move) == 0 && mirror_in_check(after) == 0)
        text += mirror_moves(after).empty() ? "#" : "+";
    return text;
}

}  // namespace

// The game after moves (coordinate texts such as "e2e4" or "e7e8q", separated by blanks)
// from fen, or from the start when fen is empty, of variant (1 normal chess, 2 Knightmate),
// as JSON: {"placement", "turn" ("w" or "b"), "legal" (the side to move's moves), "check",
// "played" (how many of the moves were legal and made: the first illegal one ends the
// game's replay), "san" (the moves played in standard algebraic notation)}; {"error"} when
// the position does not read. The text is kept until the next call.
extern "C" const char* web_rules_position(int variant, const char* fen, const char* moves) {
    static std::string json;
    static const bool  pool_ready = movepool_init() == 0;
    if (!pool_ready)
        return "{\"error\":\"no memory for the moves\"}";
    GameMirror mirror = mirror_start(variant);
    if (fen[0] != '\0') {
        char error[FEN_ERROR_MAX];
        int  side = SIDE_WHITE;
        if (fen_read(fen, variant, &mirror.board, &side, error) != 0) {
            json = "{\"error\":\"";
            for (const char* c = error; *c != '\0'; ++c)
                json += *c == '"' || *c == '\\' ? ' ' : *c;
            json += "\"}";
            return json.c_str();
        }
        mirror.side = side;
    }
    std::istringstream words(moves);
    std::string        move;
    std::ostringstream san;
    int                played    = 0;
    const char*        separator = "";
    while (words >> move) {
        const std::vector<std::string> legal = mirror_moves(mirror);
        if (std::find(legal.begin(), legal.end(), move) == legal.end())
            break;
        san << separator << '"' << san_of(mirror, legal, move) << '"';
        if (mirror_play(&mirror, move) != 0)
            break;
        separator = ",";
        ++played;
    }
    std::ostringstream out;
    out << "{\"placement\":\"" << placement(mirror.board) << "\",\"turn\":\""
        << (mirror.side == SIDE_WHITE ? 'w' : 'b') << "\",\"legal\":[";
    separator = "";
    for (const std::string& legal : mirror_moves(mirror)) {
        out << separator << '"' << legal << '"';
        separator = ",";
    }
    out << "],\"check\":" << (mirror_in_check(mirror) == 0 ? "true" : "false")
        << ",\"played\":" << played << ",\"san\":[" << san.str() << "]}";
    json = out.str();
    return json.c_str();
}
