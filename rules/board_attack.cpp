// rules/board_attack.cpp - attack and check detection, and whether a side can move at all.
#include "rules/board.h"
#include "rules/movegen.h"
#include "search/movepool.h"

namespace {

struct Step {
    int dx;
    int dy;
};

constexpr Step KNIGHT_JUMPS[8]     = {{-2, +1}, {-2, -1}, {+2, +1}, {+2, -1},
                                      {+1, -2}, {-1, -2}, {+1, +2}, {-1, +2}};
constexpr Step DIAGONAL_STEPS[4]   = {{+1, +1}, {-1, +1}, {+1, -1}, {-1, -1}};
constexpr Step ORTHOGONAL_STEPS[4] = {{+1, 0}, {-1, 0}, {0, +1}, {0, -1}};

bool on_board(int x, int y) {
    return x >= 0 && x <= 7 && y >= 0 && y <= 7;
}

bool holds(const Board* board, int x, int y, int side, PieceKind kind) {
    if (!on_board(x, y))
        return false;
    const Square& sq = board->squares[x][y];
    return sq.kind == kind && sq.side == side;
}

// The first piece met from (x, y) along each step is of attacker and one of the two kinds.
bool slider_attacks(const Board* board, int x, int y, int attacker, const Step (&steps)[4],
                    PieceKind kind) {
    for (const Step& s : steps) {
        int tx = x + s.dx;
        int ty = y + s.dy;
        while (on_board(tx, ty)) {
            const Square& sq = board->squares[tx][ty];
            if (sq.kind != KIND_EMPTY) {
                if (sq.side == attacker && (sq.kind == kind || sq.kind == KIND_QUEEN))
                    return true;
                break;
            }
            tx += s.dx;
            ty += s.dy;
        }
    }
    return false;
}

}  // namespace

int board_attacked_by(const Board* board, int x, int y, int attacker) {
    const PieceKind leaper  = game_variant == VARIANT_KNIGHTMATE ? KIND_KING : KIND_KNIGHT;
    const PieceKind stepper = game_variant == VARIANT_KNIGHTMATE ? KIND_KNIGHT : KIND_KING;
    // A pawn takes diagonally forward: White towards row 0, Black towards row 7.
    const int pawn_row = attacker == SIDE_WHITE ? y + 1 : y - 1;
    if (holds(board, x - 1, pawn_row, attacker, KIND_PAWN) ||
        holds(board, x + 1, pawn_row, attacker, KIND_PAWN))
        return 0;
    for (const Step& s : KNIGHT_JUMPS)
        if (holds(board, x + s.dx, y + s.dy, attacker, leaper))
            return 0;
    for (const Step& s : DIAGONAL_STEPS)
        if (holds(board, x + s.dx, y + s.dy, attacker, stepper))
            return 0;
    for (const Step& s : ORTHOGONAL_STEPS)
        if (holds(board, x + s.dx, y + s.dy, attacker, stepper))
            return 0;
    if (slider_attacks(board, x, y, attacker, DIAGONAL_STEPS, KIND_BISHOP) ||
        slider_attacks(board, x, y, attacker, ORTHOGONAL_STEPS, KIND_ROOK))
        return 0;
    return -1;
}

std::uint64_t board_pinned_pieces(const Board* board, int x, int y, int side) {
    std::uint64_t pinned = 0;
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        const Step(&steps)[4]  = diagonal == 1 ? DIAGONAL_STEPS : ORTHOGONAL_STEPS;
        const PieceKind slider = diagonal == 1 ? KIND_BISHOP : KIND_ROOK;
        for (const Step& s : steps) {
            std::uint64_t shield = 0;
            for (int tx = x + s.dx, ty = y + s.dy; on_board(tx, ty); tx += s.dx, ty += s.dy) {
                const Square& sq = board->squares[tx][ty];
                if (sq.kind == KIND_EMPTY)
                    continue;
                if (sq.side == side) {
                    if (shield != 0)
                        break;  // two own pieces: nothing is pinned here
                    shield = board_square_bit(tx, ty);
                    continue;
                }
                if (shield != 0 && (sq.kind == slider || sq.kind == KIND_QUEEN))
                    pinned |= shield;
                break;
            }
        }
    }
    return pinned;
}

int board_find_royal(const Board* board, int side, int* x, int* y) {
    for (int sx = 0; sx < 8; ++sx)
        for (int sy = 0; sy < 8; ++sy)
            if (board->squares[sx][sy].kind == KIND_KING && board->squares[sx][sy].side == side) {
                *x = sx;
                *y = sy;
                return 0;
            }
    return -1;
}

RoyalSafety board_royal_safety(const Board* board, int side) {
    RoyalSafety safety{false, false, 0};
    int         rx = 0;
    int         ry = 0;
    if (board_find_royal(board, side, &rx, &ry) != 0)
        return safety;
    safety.has_royal = true;
    safety.attacked =
        board_attacked_by(board, rx, ry, board_other_side(static_cast<Side>(side))) == 0;
    if (!safety.attacked)
        safety.pinned = board_pinned_pieces(board, rx, ry, side);
    return safety;
}

int board_square_attacked(const Board* board, int x, int y) {
    if (!on_board(x, y) || board->squares[x][y].kind == KIND_EMPTY)
        return -1;
    return board_attacked_by(board, x, y, board_other_side(board->squares[x][y].side));
}

int board_in_check(const Board* board, int side) {
    int rx = 0;
    int ry = 0;
    if (board_find_royal(board, side, &rx, &ry) != 0)
        return -1;
    king_safety_filter = 1;  // an attack question always leaves the filter on
    return board_attacked_by(board, rx, ry, board_other_side(static_cast<Side>(side)));
}

int board_has_legal_move(const Board* board, int side) {
    Board work{};
    movegen_legal(&work, board, side);
    const bool any = work.link != nullptr;
    movepool_free_list(&work);
    return any ? 0 : -1;
}
