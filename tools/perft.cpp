// tools/perft.cpp - counting the leaves of the legal move tree.
#include "tools/perft.h"

#include "rules/board.h"
#include "rules/movegen.h"
#include "search/movepool.h"

std::uint64_t perft_count(const Board* board, int side, int depth) {
    if (depth <= 0)
        return 1;
    MoveList moves = movepool_list_begin();
    movegen_legal_list(&moves, board, side);
    movepool_list_commit(moves);
    std::uint64_t leaves = 0;
    if (depth == 1) {
        leaves = static_cast<std::uint64_t>(moves.count);  // bulk counting at the last ply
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
