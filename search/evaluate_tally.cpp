// search/evaluate_tally.cpp - the evaluation counted exactly, in twentieths of a pawn, and the
// tally after a move.
#include <bit>
#include <cstdint>
#include <cstring>

#include "rules/board.h"
#include "search/evaluate.h"
#include "search/evaluate_terms.h"

namespace {

int piece_twentieths(const Square& square, int x, int y) {
    if (square.kind > KIND_PAWN)
        return 0;
    return PIECE_TABLE
        .twentieths[variant_index()][pawn_side_index(square.side)][square.kind][x * 8 + y];
}

// The same, counted for side: the other side's pieces count against it.
int signed_twentieths(const Square& square, int x, int y, int side) {
    const int value = piece_twentieths(square, x, y);
    return square.side == side ? value : -value;
}

// The pawn terms of side index s on file x in twentieths, for the pawns' own side: its doubled
// pawns there and, for White and Black, its neighbour terms with file x + 1.
int pawn_file_own_twentieths(const std::uint8_t (&pawn_rows)[3][8], int x, int s) {
    const unsigned rows  = pawn_rows[s][x];
    int            total = PAWN_FILE_TABLE.doubled[rows];
    if (x < 7 && s != 0)
        total += PAWN_FILE_TABLE.neighbours[PAWN_FILE_TABLE.highest[rows]]
                                           [PAWN_FILE_TABLE.highest[pawn_rows[s][x + 1]]];
    return total;
}

// The same, counted for side: the other sides' pawns count against it.
int pawn_file_twentieths(const std::uint8_t (&pawn_rows)[3][8], int x, int s, int side) {
    const int total = pawn_file_own_twentieths(pawn_rows, x, s);
    return s == side ? total : -total;
}

// Doubled pawns and pawn neighbours of the whole board in twentieths.
int pawn_twentieths(const EvalTally& tally, int side) {
    int total = 0;
    for (int x = 0; x < 8; ++x)
        for (int s = 0; s < 3; ++s)
            total += pawn_file_twentieths(tally.pawn_rows, x, s, side);
    return total;
}

int pair_twentieths(int own_bishops, int own_rooks) {
    return (own_bishops == 2 ? BISHOP_PAIR_TW : 0) + (own_rooks == 2 ? ROOK_PAIR_TW : 0);
}

}  // namespace

void evaluate_tally(const Board* board, int side, EvalTally* tally) {
    tally->pieces      = 0;
    tally->own_bishops = 0;
    tally->own_rooks   = 0;
    std::memset(tally->pawn_rows, 0, sizeof tally->pawn_rows);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const Square& square = board->squares[x][y];
            if (square.kind == KIND_EMPTY)
                continue;
            tally->pieces += signed_twentieths(square, x, y, side);
            tally->own_bishops += own_kind(square, side, KIND_BISHOP);
            tally->own_rooks += own_kind(square, side, KIND_ROOK);
            if (square.kind == KIND_PAWN)
                tally->pawn_rows[pawn_side_index(square.side)][x] |= 1u << y;
        }
    }
    tally->pawns = pawn_twentieths(*tally, side);
}

int evaluate_tally_total(const EvalTally& tally) {
    return tally.pieces + tally.pawns + pair_twentieths(tally.own_bishops, tally.own_rooks);
}

namespace {

using PieceTwentieths = std::int16_t[3][KIND_PAWN + 1][64];

const PieceTwentieths& variant_twentieths() {
    return PIECE_TABLE.twentieths[variant_index()];
}

// A tally changed piece by piece; its pawn terms follow from the changed pawn rows at the end.
struct TallyChange {
    EvalTally tally;
    unsigned  pawn_files;  // files and side indexes whose pawns changed
    unsigned  pawn_sides;
};

// The piece on square i leaves (sign -1) or arrives (+1).
inline void change_piece(TallyChange* change, const PieceTwentieths& table, const Square& square,
                         int i, int sign, int side) {
    if (square.kind == KIND_EMPTY || square.kind > KIND_PAWN)
        return;
    const int  s     = pawn_side_index(square.side);
    const int  value = table[s][square.kind][i];
    const bool own   = square.side == side;
    EvalTally& tally = change->tally;
    tally.pieces += own ? sign * value : -sign * value;
    tally.own_bishops += own && square.kind == KIND_BISHOP ? sign : 0;
    tally.own_rooks += own && square.kind == KIND_ROOK ? sign : 0;
    if (square.kind == KIND_PAWN) {
        change->pawn_files |= 1u << (i >> 3);
        change->pawn_sides |= 1u << s;
        // The pawn's bit was set when it leaves and clear when it arrives.
        tally.pawn_rows[s][i >> 3] ^= static_cast<std::uint8_t>(1u << (i & 7));
    }
}

// Brings the pawn terms up to date: a file's pawns enter its own terms and those of the file
// before it. before is the tally the change started from.
void change_pawn_terms(TallyChange* change, const EvalTally& before, int side) {
    if (change->pawn_files == 0)
        return;
    const unsigned files_changed = change->pawn_files | (change->pawn_files >> 1);
    for (unsigned sides = change->pawn_sides; sides != 0; sides &= sides - 1) {
        const int s   = std::countr_zero(sides);
        int       own = 0;  // the change for side index s's own side
        for (unsigned files = files_changed; files != 0; files &= files - 1) {
            const int x = std::countr_zero(files);
            own += pawn_file_own_twentieths(change->tally.pawn_rows, x, s) -
                   pawn_file_own_twentieths(before.pawn_rows, x, s);
        }
        change->tally.pawns += s == side ? own : -own;
    }
}

// True when playing the move changes no square but its own two: the moving piece lands on the
// destination and nothing else moves, disappears or changes kind. Castling, promotion and
// taking en passant do more.
bool moves_plainly(const Board* before, const Move& move, const Square& moving) {
    if (moving.kind == KIND_EMPTY || move.promotion != 0)
        return false;
    if (moving.kind == KIND_KING)
        return !board_castling_step(move.from_x, move.from_y, move.to_x, move.to_y);
    if (moving.kind != KIND_PAWN)
        return true;
    // A pawn's move takes en passant only onto another file, that of a marked pawn beside its
    // start.
    return move.from_x == move.to_x || !board_marked_pawn_at(before, move.to_x, move.from_y);
}

// The change of the pawn terms, for the pawns' own side, when a pawn steps along file x from
// row from_y to to_y among its side's pawns of rows (per file, bit y for a pawn on row y): the
// file keeps its count of pawns, so only the neighbour terms of the pawn with the greatest y
// can change.
inline int pawn_step_change(const std::uint8_t (&rows)[8], int x, int from_y, int to_y) {
    const unsigned after   = rows[x] ^ (1u << from_y) ^ (1u << to_y);
    const int      was_top = PAWN_FILE_TABLE.highest[rows[x]];
    const int      now_top = PAWN_FILE_TABLE.highest[after];
    if (was_top == now_top)
        return 0;
    int change = 0;
    if (x > 0) {
        const auto& beside = PAWN_FILE_TABLE.neighbours[PAWN_FILE_TABLE.highest[rows[x - 1]]];
        change += beside[now_top] - beside[was_top];
    }
    if (x < 7) {
        const int right = PAWN_FILE_TABLE.highest[rows[x + 1]];
        change +=
            PAWN_FILE_TABLE.neighbours[now_top][right] - PAWN_FILE_TABLE.neighbours[was_top][right];
    }
    return change;
}

}  // namespace

void evaluate_tally_update(const EvalTally& tally, const Board* before, const Board* after,
                           std::uint64_t changed, int side, EvalTally* out) {
    const PieceTwentieths& table       = variant_twentieths();
    const Square*          was_squares = &before->squares[0][0];
    const Square*          now_squares = &after->squares[0][0];
    TallyChange            change{tally, 0, 0};
    for (; changed != 0; changed &= changed - 1) {
        const int     i   = std::countr_zero(changed);
        const Square& was = was_squares[i];
        const Square& now = now_squares[i];
        if (was.kind == now.kind && was.side == now.side)
            continue;
        change_piece(&change, table, was, i, -1, side);
        change_piece(&change, table, now, i, +1, side);
    }
    change_pawn_terms(&change, tally, side);
    *out = change.tally;
}

EvalMoveTallies evaluate_move_tallies(const EvalTally& tally, int side, int mover) {
    return {&tally,
            side,
            evaluate_tally_total(tally),
            mover == side ? 1 : -1,
            variant_twentieths()[pawn_side_index(mover)],
            &tally.pawn_rows[pawn_side_index(mover)]};
}

namespace {

// What a move changes in the tally when that follows from the move alone.
struct AloneChange {
    int pieces;  // of the pieces term
    int pawns;   // of the pawn terms
};

// The commonest moves change only the moving piece's own terms: a move onto an empty square
// that changes no square but its own two (moves_plainly: no castling, promotion or taking en
// passant) changes only the piece's placement, or for a pawn, whose such move is a step ahead,
// only the pawn terms of its file and the files beside it. The change for such a move of
// moving, the piece on its start.
inline AloneChange quiet_change(const EvalMoveTallies& tallies, const Square& moving,
                                const Move& move) {
    if (moving.kind == KIND_PAWN)
        return {0, tallies.mover_sign * pawn_step_change(*tallies.mover_pawn_rows, move.from_x,
                                                         move.from_y, move.to_y)};
    const auto& placed = tallies.mover_terms[moving.kind];
    const int   from   = board_square_index(move.from_x, move.from_y);
    const int   to     = board_square_index(move.to_x, move.to_y);
    return {tallies.mover_sign * (placed[to] - placed[from]), 0};
}

}  // namespace

void evaluate_tally_after_move(const EvalMoveTallies& tallies, const Board* before,
                               const Board* after, const Move& move, std::uint64_t changed,
                               EvalTally* out) {
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (before->squares[move.to_x][move.to_y].kind != KIND_EMPTY ||
        !moves_plainly(before, move, moving)) {
        evaluate_tally_update(*tallies.tally, before, after, changed, tallies.side, out);
        return;
    }
    const AloneChange change = quiet_change(tallies, moving, move);
    *out                     = *tallies.tally;
    out->pieces += change.pieces;
    out->pawns += change.pawns;
    if (moving.kind == KIND_PAWN)  // its step moves its bit along its file
        out->pawn_rows[pawn_side_index(moving.side)][move.from_x] ^=
            static_cast<std::uint8_t>((1u << move.from_y) ^ (1u << move.to_y));
}

namespace {

// The total tally after a capture that changes only its own two squares: the taken piece
// leaves, and the moving piece leaves its square for the taken one's.
int capture_total(const EvalMoveTallies& tallies, const Square& moving, const Square& taken,
                  int from, int to) {
    const PieceTwentieths& table = variant_twentieths();
    TallyChange            change{*tallies.tally, 0, 0};
    change_piece(&change, table, taken, to, -1, tallies.side);
    change_piece(&change, table, moving, from, -1, tallies.side);
    change_piece(&change, table, moving, to, +1, tallies.side);
    change_pawn_terms(&change, *tallies.tally, tallies.side);
    return evaluate_tally_total(change.tally);
}

}  // namespace

bool evaluate_tally_total_after_move(const EvalMoveTallies& tallies, const Board* before,
                                     const Move& move, int* total) {
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (!moves_plainly(before, move, moving))
        return false;
    const Square& taken = before->squares[move.to_x][move.to_y];
    if (taken.kind != KIND_EMPTY) {
        *total = capture_total(tallies, moving, taken, board_square_index(move.from_x, move.from_y),
                               board_square_index(move.to_x, move.to_y));
        return true;
    }
    const AloneChange change = quiet_change(tallies, moving, move);
    *total                   = tallies.total + change.pieces + change.pawns;
    return true;
}
