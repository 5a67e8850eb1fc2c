// rules/board.cpp - the board record: square queries and updates, the start position.
#include <bit>
#include <cstring>

#include "rules/board.h"

int game_variant = 0;

namespace {

// Back row pieces by file, a to h.
constexpr PieceKind BACK_ROW[8] = {KIND_ROOK, KIND_KNIGHT, KIND_BISHOP, KIND_QUEEN,
                                   KIND_KING, KIND_BISHOP, KIND_KNIGHT, KIND_ROOK};

// The set of BoardOccupancy a square joins: its side's for White and Black, [0] for any other
// side, and for an empty square a fourth, which the sets below have and leave unused, so that
// no square takes a branch.
int occupancy_set(const Square& square) {
    const bool usual = square.side == SIDE_WHITE || square.side == SIDE_BLACK;
    return square.kind == KIND_EMPTY ? 3 : usual ? square.side : 0;
}

}  // namespace

void board_copy_position(Board* dst, const Board* src) {
    std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), BOARD_POSITION_BYTES);
}

BoardOccupancy board_occupancy(const Board* board) {
    std::uint64_t sets[4] = {};
    const Square* squares = &board->squares[0][0];
    for (int i = 0; i < 64; ++i)
        sets[occupancy_set(squares[i])] |= std::uint64_t{1} << i;
    return BoardOccupancy{{sets[0], sets[SIDE_WHITE], sets[SIDE_BLACK]}};
}

BoardOccupancy board_occupancy_after(const BoardOccupancy& before, const Board* after,
                                     std::uint64_t changed) {
    // The sets stay in locals until the end: a square's bytes may alias any memory, the result
    // too, which would then be stored and read again at every square.
    std::uint64_t sets[4] = {before.of_side[0], before.of_side[1], before.of_side[2], 0};
    const Square* squares = &after->squares[0][0];
    for (; changed != 0; changed &= changed - 1) {
        const int           i   = std::countr_zero(changed);
        const std::uint64_t bit = std::uint64_t{1} << i;
        sets[0] &= ~bit;
        sets[SIDE_WHITE] &= ~bit;
        sets[SIDE_BLACK] &= ~bit;
        sets[occupancy_set(squares[i])] |= bit;
    }
    return BoardOccupancy{{sets[0], sets[SIDE_WHITE], sets[SIDE_BLACK]}};
}

int board_square_free(const Board* board, int x, int y) {
    return board_on_board(x, y) && board->squares[x][y].kind == KIND_EMPTY ? 0 : -1;
}

int board_square_enemy(const Board* board, int side, int x, int y) {
    if (!board_on_board(x, y))
        return -1;
    const Square& sq = board->squares[x][y];
    return sq.kind != KIND_EMPTY && sq.side != side ? 0 : -1;
}

int board_square_enterable(const Board* board, int side, int x, int y) {
    if (!board_on_board(x, y))
        return -1;
    const Square& sq = board->squares[x][y];
    return sq.kind == KIND_EMPTY || sq.side != side ? 0 : -1;
}

void board_put_piece(Board* board, int x, int y, int kind, int side) {
    board->squares[x][y].kind = static_cast<PieceKind>(kind);
    board->squares[x][y].side = static_cast<Side>(side);
    if (board_marked_pawn_at(board, x, y))
        board->ep_active = 0;
}

void board_clear_square(Board* board, int x, int y) {
    board->squares[x][y] = Square{};
}

void board_shift_piece(Board* board, int fx, int fy, int tx, int ty) {
    board->squares[tx][ty] = board->squares[fx][fy];
    board->squares[fx][fy] = Square{};
}

void board_setup_start(Board* board, int /*variant: Knightmate starts from the same array*/) {
    std::memset(static_cast<void*>(board), 0, BOARD_POSITION_BYTES);
    for (int x = 0; x < 8; ++x) {
        board->squares[x][0] = Square{SIDE_BLACK, BACK_ROW[x], 0};
        board->squares[x][1] = Square{SIDE_BLACK, KIND_PAWN, 0};
        board->squares[x][6] = Square{SIDE_WHITE, KIND_PAWN, 0};
        board->squares[x][7] = Square{SIDE_WHITE, BACK_ROW[x], 0};
    }
}
