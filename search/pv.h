// search/pv.h - the principal variation as the node search keeps it: moves, written out as text
// only when a root move hands out its line.
#pragma once

#include <cstring>

#include "rules/board.h"
#include "rules/move.h"
#include "search/search.h"

// One move of a principal variation. The text is written only when a root move hands out its
// line: cutting the whole line at 49 characters gives the same text as cutting it at every
// node, because each node puts its own move in front of its reply's (already cut) line.
struct PvMove {
    Move      move;
    PieceKind kind;  // the moving piece, which decides the castling text
    char      mark;  // '#' after a mating move, '=' after a stalemating one, else 0
};

// Every move text takes at least three characters and a blank, so this many moves always
// fill the 49 characters; later moves could never be seen.
constexpr int PV_MOVES_MAX = PV_MAX / 4 + 2;

struct PvLine {
    int length;
    // Whether the node's parent keeps this line even when the node is cut off: a root move's
    // line, or the parent's first legal reply so far. A cut-off node's line is otherwise never
    // read, and its last reply need not be settled.
    bool   kept_when_cut_off;
    PvMove moves[PV_MOVES_MAX];
};

// The node's own move followed by its reply's line.
inline void pv_record(PvLine* line, const PvLine& reply) {
    const int copied = reply.length < PV_MOVES_MAX - 1 ? reply.length : PV_MOVES_MAX - 1;
    std::memcpy(&line->moves[1], &reply.moves[0],
                static_cast<std::size_t>(copied) * sizeof(PvMove));
    line->length = 1 + copied;
}

inline PvMove pv_move(const Board* board, const Move& move) {
    return PvMove{move, board->squares[move.from_x][move.from_y].kind, '\0'};
}

// Appends the line's text to pv: moves separated by blanks, cut at PV_MAX characters.
void pv_append_text(char* pv, const PvLine& line);
