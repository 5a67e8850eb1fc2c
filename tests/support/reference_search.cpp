// tests/support/reference_search.cpp - the recursive search in its plain form.
//
// Deliberately slow: no safety facts carried from the parent, no integer tallies, no deferred
// evaluation, no line kept as moves. Each step is the one the engine's search is defined by, so
// that any shortcut in the engine that changes a score, a line or a count shows up as a
// difference.
#include "support/reference_search.h"

#include <cstring>

#include "frontend/str.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "search/evaluate.h"
#include "search/search.h"

namespace {

// Cuts pv back to the node's own text (its first own_length characters) and appends the
// reply's line.
void record_reply_line(char* pv, int own_length, const char* reply) {
    pv[own_length] = '\0';
    if (pv[0] != '\0')
        str_append_bounded(pv, " ", PV_MAX);
    str_append_bounded(pv, reply, PV_MAX);
}

}  // namespace

float reference_search_node(char* pv, const Board* board, const Move& move, int depth,
                            int minimizing, float alpha, float beta) {
    Board position;
    board_copy_position(&position, board);
    position.link = nullptr;
    const Side mover =
        board->squares[move.from_x][move.from_y].side == SIDE_BLACK ? SIDE_BLACK : SIDE_WHITE;
    const Side eval_side = minimizing == 1 ? mover : board_other_side(mover);

    board_make_listed_move(&position, move);
    if (board_in_check(&position, mover) == 0)
        return SCORE_ILLEGAL;
    ++node_count;

    if (pv[0] != '\0')
        str_append_bounded(pv, " ", PV_MAX);
    str_append_bounded(pv, move_text_listed(board, move), PV_MAX);
    const int own_length = static_cast<int>(std::strlen(pv));

    if (depth - 1 <= 0)
        return evaluate_position(&position, eval_side);

    const Side next =
        position.squares[move.to_x][move.to_y].side == SIDE_WHITE ? SIDE_BLACK : SIDE_WHITE;
    Board replies{};
    movegen_all(&replies, &position, next);

    int  legal    = 0;
    bool recorded = false;
    for (const MoveSlot* q = replies.link; q != nullptr; q = q->next) {
        char reply[PV_MAX + 1] = "";
        // Each node hands its replies only its own running bound; the other is reset to 999.
        const float s = minimizing == 1 ? reference_search_node(reply, &position, q->move,
                                                                depth - 1, 0, SCORE_MATED, beta)
                                        : reference_search_node(reply, &position, q->move,
                                                                depth - 1, 1, alpha, SCORE_MATES);
        if (s <= SCORE_ILLEGAL_AT_MOST)
            continue;
        ++legal;
        bool record = !recorded;
        if (minimizing == 1) {
            if (s <= alpha) {
                movepool_free_list(&replies);
                return SCORE_MATED;
            }
            if (s < beta) {
                beta   = s;
                record = true;
            }
        } else {
            if (s >= beta) {
                movepool_free_list(&replies);
                return SCORE_MATES;
            }
            if (s > alpha) {
                alpha  = s;
                record = true;
            }
        }
        if (record) {
            record_reply_line(pv, own_length, reply);
            recorded = true;
        }
    }
    movepool_free_list(&replies);
    if (legal > 0)
        return minimizing == 1 ? beta : alpha;

    // No legal reply: mate when the side to move is attacked, else stalemate.
    if (board_in_check(&position, next) != 0) {
        str_append_bounded(pv, "=", PV_MAX);
        return SCORE_STALEMATE;
    }
    str_append_bounded(pv, "#", PV_MAX);
    return minimizing == 1 ? SCORE_MATES : SCORE_MATED;
}
