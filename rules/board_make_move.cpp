// rules/board_make_move.cpp - playing a move on a position in place.
#include "rules/board.h"
#include "rules/movepool.h"

namespace {

void lose_castling(Board* board, Side side, bool queenside, bool kingside) {
    if (side == SIDE_WHITE) {
        if (queenside)
            board->white_queenside_lost = 1;
        if (kingside)
            board->white_kingside_lost = 1;
    } else {
        if (queenside)
            board->black_queenside_lost = 1;
        if (kingside)
            board->black_kingside_lost = 1;
    }
}

// A move from or onto a rook's corner (a1, h1, a8, h8) costs that corner's castling, whatever
// moves there or is taken there: a rook that left its corner, or was taken on it, no longer
// castles, even if another one stands there later.
void lose_castling_at_corner(Board* board, int x, int y) {
    if ((x != 0 && x != 7) || (y != 0 && y != 7))
        return;
    lose_castling(board, y == 7 ? SIDE_WHITE : SIDE_BLACK, x == 0, x == 7);
}

}  // namespace

void board_make_move(Board* board, int fx, int fy, int tx, int ty, int promotion, int double_step) {
    if (fx < 0 || fx > 7 || fy < 0 || fy > 7 || tx < 0 || tx > 7 || ty < 0 || ty > 7)
        return;
    if (board->squares[fx][fy].kind == KIND_EMPTY)
        return;

    board_shift_piece(board, fx, fy, tx, ty);  // whatever stood on the destination is taken
    const Square moved = board->squares[tx][ty];

    const bool marker_set = double_step == 1;
    if (marker_set) {
        board->ep_x      = static_cast<std::int8_t>(tx);
        board->ep_y      = static_cast<std::int8_t>(ty);
        board->ep_active = 1;
    }

    if (moved.kind == KIND_KING) {
        // Castling: the rook jumps over the royal piece.
        if (board_castling_step(fx, fy, tx, ty)) {
            if (tx == 6)
                board_shift_piece(board, 7, ty, 5, ty);
            else
                board_shift_piece(board, 0, ty, 3, ty);
        }
        lose_castling(board, moved.side, true, true);
    }

    // En-passant capture: remove the pawn that has just double-stepped past us.
    if (moved.kind == KIND_PAWN && board->squares[tx][fy].kind == KIND_PAWN &&
        board_marked_pawn_at(board, tx, fy))
        board_clear_square(board, tx, fy);

    lose_castling_at_corner(board, fx, fy);
    lose_castling_at_corner(board, tx, ty);

    // The marker lives through exactly one reply.
    if (!marker_set)
        board->ep_active = 0;

    if (promotion > 0) {
        board_clear_square(board, tx, ty);
        board_put_piece(board, tx, ty, promotion, moved.side);
    }
}

void board_make_slot_move(Board* board, const MoveSlot* slot) {
    board_make_listed_move(board, slot->move);
}

void board_make_listed_move(Board* board, const Move& move) {
    board_make_move(board, move.from_x, move.from_y, move.to_x, move.to_y, move.promotion,
                    move.double_step);
}

std::uint64_t board_move_squares(const Board* board, const Move& move) {
    const int       fy   = move.from_y;
    const PieceKind kind = board->squares[move.from_x][fy].kind;
    std::uint64_t   squares =
        board_square_bit(move.from_x, fy) | board_square_bit(move.to_x, move.to_y);
    if (kind == KIND_PAWN)
        squares |= board_square_bit(move.to_x, fy);  // a pawn taken en passant
    else if (kind == KIND_KING && board_castling_step(move.from_x, fy, move.to_x, move.to_y))
        squares |= board_square_bit(0, fy) | board_square_bit(3, fy) | board_square_bit(5, fy) |
                   board_square_bit(7, fy);  // castling's rook
    return squares;
}
