// rules/royal_safety.h - what a side's royal piece risks, and which moves need a trial to know
// whether they leave it attacked: the legality filter's and the search's policy, apart from the
// board record so that a change to it rebuilds only those.
#pragma once

#include <bit>
#include <cstdint>

#include "rules/board.h"

// RoyalSafety::other_royal where the other side's royal piece has not been looked for yet:
// board_royal_safety looks only for the side's own, and the first move's safety after it
// looks for the other afresh.
inline constexpr std::int8_t ROYAL_NOT_LOOKED_FOR = -2;

// What a side's royal piece risks before any of the side's moves is tried. A move can leave
// that piece attacked only if it is attacked already, or the move shifts the royal piece or a
// pinned piece, or takes en passant (which empties a second square).
struct RoyalSafety {
    bool          has_royal;  // without one, no move can leave a royal piece attacked
    bool          attacked;   // the first royal piece in board order is attacked now
    std::uint64_t pinned;     // the side's pieces pinned to it while it is not attacked
    // Where the first royal pieces in board order stand (board_square_index), -1 for none: the
    // side's, and the other side's (ROYAL_NOT_LOOKED_FOR from board_royal_safety), for the
    // positions after the side's moves.
    std::int8_t royal       = -1;
    std::int8_t other_royal = ROYAL_NOT_LOOKED_FOR;
};
[[nodiscard]] RoyalSafety board_royal_safety(const Board* board, int side);
// board_royal_safety(after, the other side of mover), for after reached from before by move of
// mover, whose safety in before and after's occupancy are given: the royal pieces are looked
// for only where the move may have displaced them.
[[nodiscard]] RoyalSafety board_royal_safety_after(const RoyalSafety& mover_safety,
                                                   const Board* before, const Board* after,
                                                   const BoardOccupancy& occupancy,
                                                   const Move& move, int mover);
// The first of side's royal pieces in board order among the squares of candidates; -1 when
// none is. board_royal_between: among those that lie strictly between squares from and to in
// board order; -1 also when to comes before from.
[[nodiscard]] inline int board_first_royal_among(const Square* squares, std::uint64_t candidates,
                                                 int side) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const int i = std::countr_zero(candidates);
        if (squares[i].kind == KIND_KING && squares[i].side == side)
            return i;
    }
    return -1;
}
[[nodiscard]] inline int board_royal_between(const Square* squares, std::uint64_t candidates,
                                             int from, int to, int side) {
    if (to < from)
        return -1;
    const std::uint64_t between =
        ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) * 2 - 1);
    return board_first_royal_among(squares, candidates & between, side);
}

// Whether the move from (fx, fy) to (tx, ty) is the first royal piece's own step that leaves it
// its side's first royal piece in board order, so that board_royal_step_attacked answers for it
// without a trial: not castling, which shifts a rook too, and either a step back in board order
// or one past no other royal piece of its side. safety is the mover's on board.
[[nodiscard]] inline bool board_royal_steps_first(const RoyalSafety& safety, const Board* board,
                                                  const BoardOccupancy& occupancy, int fx, int fy,
                                                  int tx, int ty, Side mover) {
    const int from = board_square_index(fx, fy);
    return from == safety.royal && !board_castling_step(fx, fy, tx, ty) &&
           board_royal_between(&board->squares[0][0], occupancy.of_side[mover], from,
                               board_square_index(tx, ty), mover) < 0;
}
// For such a step, whether it leaves the royal piece attacked: exactly when the enemy attacks
// the destination with the royal piece lifted from its square (a piece taken there attacks
// other squares only). Answered from board's occupancy, without playing the move.
[[nodiscard]] inline bool board_royal_step_attacked(const Board*          board,
                                                    const BoardOccupancy& occupancy, int fx, int fy,
                                                    int tx, int ty, Side mover) {
    return board_attacked_by_sets(board, tx, ty, board_other_side(mover), occupancy,
                                  board_square_bit(fx, fy));
}

// Whether the move from (fx, fy) to (tx, ty), one that may leave mover's royal piece attacked,
// does: the royal piece's own step (board_royal_steps_first) is answered from board's occupancy
// without playing the move, where the caller has it; any other move by trial(), which plays it.
// The legality filter, the search's nodes and its leaves all decide so.
template <class Trial>
[[nodiscard]] inline bool board_move_exposes_royal(const RoyalSafety& safety, const Board* board,
                                                   const BoardOccupancy* occupancy, int fx, int fy,
                                                   int tx, int ty, Side mover, Trial&& trial) {
    if (occupancy != nullptr &&
        board_royal_steps_first(safety, board, *occupancy, fx, fy, tx, ty, mover))
        return board_royal_step_attacked(board, *occupancy, fx, fy, tx, ty, mover);
    return trial();
}

// Whether mover's royal piece is attacked in after (board_in_check(after, mover) == 0) for the
// same boards; with before's occupancy given, the attack test is answered from after's
// occupancy worked out from it (board_attacked_by_sets). Callers ask board_royal_steps_first
// first where they can: it spares the move's board.
[[nodiscard]] bool board_royal_attacked_after(const RoyalSafety& mover_safety, const Board* before,
                                              const Board* after, const Move& move, int mover,
                                              const BoardOccupancy* before_occupancy = nullptr);
// True when the move of the piece on (fx, fy) to file tx cannot leave its side's royal piece
// attacked, so that it needs no trial on a copy.
[[nodiscard]] inline bool board_move_surely_safe(const RoyalSafety& safety, const Board* board,
                                                 int fx, int fy, int tx) {
    if (!safety.has_royal)
        return true;
    if (safety.attacked)
        return false;
    const Square& mover = board->squares[fx][fy];
    if (mover.kind == KIND_KING || (safety.pinned & board_square_bit(fx, fy)) != 0)
        return false;
    return !(mover.kind == KIND_PAWN && board_marked_pawn_at(board, tx, fy));
}
// The squares of the pieces whose moves may need a trial, for a side with at most one royal
// piece: board_move_surely_safe holds for every move from any other square. None without a
// royal piece, every square while it is attacked; else the royal piece's, the pinned pieces'
// and those beside the pawn that has just double-stepped (one may take it en passant).
[[nodiscard]] inline std::uint64_t board_trial_squares(const RoyalSafety& safety,
                                                       const Board*       board) {
    if (!safety.has_royal)
        return 0;
    if (safety.attacked)
        return ~std::uint64_t{0};
    return safety.pinned | std::uint64_t{1} << safety.royal | board_en_passant_takers(board);
}
