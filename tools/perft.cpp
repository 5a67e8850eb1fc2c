// tools/perft.cpp - counting the leaves of the legal move tree.
#include "tools/perft.h"

#include "rules/board.h"
#include "rules/movegen.h"
#include "search/movepool.h"

std::uint64_t perft_count(const Board* board, int side, int depth) {
    if (depth <= 0)
        return 1;
    Board work{};
    movegen_legal(&work, board, side);
    std::uint64_t leaves = 0;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
        if (depth == 1) {
            ++leaves;  // bulk counting: the last ply is the length of the list
            continue;
        }
        Board child;
        board_copy_position(&child, board);
        board_make_slot_move(&child, m);
        leaves += perft_count(&child, board_other_side(static_cast<Side>(side)), depth - 1);
    }
    movepool_free_list(&work);
    return leaves;
}
