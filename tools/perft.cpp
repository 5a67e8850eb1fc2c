// tools/perft.cpp - counting the leaves of the legal move tree.
#include "tools/perft.h"

#include <algorithm>

#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "rules/royal_safety.h"

namespace {

// The last ply's moves are counted, not listed. The pool still counts them as taken, as a
// list of them would be (no more than it has room for), so its peak is the one listing
// gives.
std::uint64_t last_ply_count(const Board* board, const RoyalSafety& safety,
                             const BoardOccupancy& occupancy, int side) {
    MoveList moves = movepool_list_begin();
    moves.count    = std::min(movegen_legal_count(board, safety, occupancy, side), moves.capacity);
    movepool_list_commit(moves);
    movepool_list_end(moves);
    return static_cast<std::uint64_t>(moves.count);
}

// The last ply below each of the moves of side, whose royal pieces' safety and occupied squares
// on board are given: the children's are worked out from them and the move, as the search does,
// and the other side's royal piece is looked for here once rather than after every move.
std::uint64_t count_last_plies(const Board* board, int side, RoyalSafety safety,
                               const BoardOccupancy& occupancy, const MoveList& moves) {
    const Side next    = board_other_side(static_cast<Side>(side));
    int        x       = 0;
    int        y       = 0;
    safety.other_royal = static_cast<std::int8_t>(
        board_find_royal(board, next, &x, &y) == 0 ? board_square_index(x, y) : -1);
    std::uint64_t leaves = 0;
    for (int i = moves.count - 1; i >= 0; --i) {
        const Move& move = moves.moves[i];
        Board       child;
        board_copy_position(&child, board);
        board_make_listed_move(&child, move);
        const BoardOccupancy after =
            board_occupancy_after(occupancy, &child, board_move_squares(board, move));
        leaves += last_ply_count(&child,
                                 board_royal_safety_after(safety, board, &child, after, move, side),
                                 after, next);
    }
    return leaves;
}

}  // namespace

std::uint64_t perft_count(const Board* board, int side, int depth) {
    if (depth <= 0)
        return 1;
    const RoyalSafety    safety    = board_royal_safety(board, side);
    const BoardOccupancy occupancy = board_occupancy(board);
    if (depth == 1)
        return last_ply_count(board, safety, occupancy, side);
    MoveList moves = movepool_list_begin();
    movegen_legal_list(&moves, board, safety, occupancy, side);
    movepool_list_commit(moves);
    std::uint64_t leaves = 0;
    if (depth == 2) {
        leaves = count_last_plies(board, side, safety, occupancy, moves);
    } else {
        for (int i = moves.count - 1; i >= 0; --i) {
            Board child;
            board_copy_position(&child, board);
            board_make_listed_move(&child, moves.moves[i]);
            leaves += perft_count(&child, board_other_side(static_cast<Side>(side)), depth - 1);
        }
    }
    movepool_list_end(moves);
    return leaves;
}
